// Machine time: event times and their inverse, on both sides of the point where
// the products leave 64 bits.
#include "pc/machine_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pc {
namespace {

// floor(n * units * 1e9 / clock) worked out in 128 bits throughout.
machine_ns period_time_wide(std::int64_t n, std::int64_t units, std::int64_t clock_hz) {
  return static_cast<machine_ns>(static_cast<wide_int>(n) * units * NS_PER_SECOND / clock_hz);
}

TEST(MachineTime, PeriodsAreTheWideQuotientBelowAndAbove64BitProducts) {
  struct Source {
    std::int64_t units;
    std::int64_t clock_hz;
  };
  // The chip's frames at 20 and 32 voices, the timer at its slowest, the VGA's frames.
  const Source sources[] = {{20, 617'400}, {32, 617'400}, {65'536, PIT_INPUT_HZ}, {800 * 449, 25'175'000}};
  for (const Source& s : sources) {
    SCOPED_TRACE(testing::Message() << s.units << " units of " << s.clock_hz << " Hz");
    // The last index whose product n * units * 1e9 still fits 64 bits, and around it.
    const std::int64_t last_narrow = INT64_MAX / (s.units * NS_PER_SECOND);
    for (const std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{617'400}, last_narrow - 1, last_narrow,
                                 last_narrow + 1, last_narrow * 3}) {
      const machine_ns t = period_time(n, s.units, s.clock_hz);
      EXPECT_EQ(t, period_time_wide(n, s.units, s.clock_hz)) << "period " << n;
      // Period n has begun at its own time and not 1 ns before.
      EXPECT_EQ(periods_begun(t, s.units, s.clock_hz), n) << "period " << n;
      if (n > 0) {
        EXPECT_EQ(periods_begun(t - 1, s.units, s.clock_hz), n - 1) << "period " << n;
      }
    }
  }
}

}  // namespace
}  // namespace pc
