// Machine time: one clock for every device, counted in nanoseconds since power-on.
// Device events are computed from their index with exact integer arithmetic, so no
// rounding error builds up over a run, however long.
#pragma once

#include <cstdint>

namespace pc {

using machine_ns = std::int64_t;

inline constexpr machine_ns NS_PER_SECOND = 1'000'000'000;
inline constexpr machine_ns NS_PER_MS = 1'000'000;

// The interval timer's input clock.
inline constexpr std::int64_t PIT_INPUT_HZ = 1'193'182;

// Products of an event index and a clock ratio overflow 64 bits within hours.
__extension__ using wide_int = __int128;

// a * b / c, truncated, in 64 bits while the product fits there (the same quotient,
// without the slower 128-bit division) and in 128 bits beyond.
inline std::int64_t product_over(std::int64_t a, std::int64_t b, std::int64_t c) {
  std::int64_t product;
  if (!__builtin_mul_overflow(a, b, &product)) return product / c;
  return static_cast<std::int64_t>(static_cast<wide_int>(a) * b / c);
}

// Time of the n-th period of a source ticking every `units` cycles of a clock of
// `clock_hz`: floor(n * units * 1e9 / clock_hz), exact for any n a run reaches.
inline machine_ns period_time(std::int64_t n, std::int64_t units, std::int64_t clock_hz) {
  std::int64_t per;
  if (!__builtin_mul_overflow(units, NS_PER_SECOND, &per)) return product_over(n, per, clock_hz);
  return static_cast<machine_ns>(static_cast<wide_int>(n) * units * NS_PER_SECOND / clock_hz);
}

// Index of the last period that has begun at time t (inverse of period_time).
inline std::int64_t periods_begun(machine_ns t, std::int64_t units, std::int64_t clock_hz) {
  std::int64_t per;
  std::int64_t n;
  if (!__builtin_mul_overflow(units, NS_PER_SECOND, &per)) {
    n = product_over(t, clock_hz, per);
  } else {
    n = static_cast<std::int64_t>(static_cast<wide_int>(t) * clock_hz / (static_cast<wide_int>(units) * NS_PER_SECOND));
  }
  // period_time floors, so period n may begin up to 1 ns before t * clock / per says.
  while (period_time(n + 1, units, clock_hz) <= t) ++n;
  while (n > 0 && period_time(n, units, clock_hz) > t) --n;
  return n;
}

}  // namespace pc
