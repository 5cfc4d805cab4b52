#include "core/exact_division.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quib {
namespace {

// Every divisor a projection can have, against the numerators where a quotient
// changes (multiples of d and their neighbours, of either sign), the largest
// magnitudes and random ones: the same quotient as the division operator.
TEST(ExactDivisor, GivesTheTruncatedQuotientOfEveryNumerator) {
  std::uint32_t seed = 5;
  for (std::int32_t d = 1; d <= 65535; ++d) {
    const ExactDivisor divisor(d);
    const std::int64_t top = (std::int64_t{1} << 31) - 1;
    const std::int64_t multiple = top / d * d;
    const std::int64_t edges[] = {0, 1, d - 1, d, d + 1, 2 * d - 1, multiple - 1, multiple, top, 1 << 30};
    for (const std::int64_t e : edges) {
      for (const std::int64_t n : {e, -e}) {
        if (n > top || n < -top) continue;
        const auto n32 = static_cast<std::int32_t>(n);
        ASSERT_EQ(divisor.divide(n32), n32 / d) << n32 << " / " << d;
      }
    }
    for (int k = 0; k < 20; ++k) {
      seed = seed * 1664525u + 1013904223u;
      const auto n = static_cast<std::int32_t>(seed >> 1) * (k % 2 == 0 ? 1 : -1);
      ASSERT_EQ(divisor.divide(n), n / d) << n << " / " << d;
    }
  }
}

}  // namespace
}  // namespace quib
