// 16-bit word arithmetic as the 16-bit registers do it: sums, differences and the
// low halves of products wrap at 16 bits. Computed in int and converted back, which
// is modular in C++20 (a plain int16_t expression could overflow only as int, never).
#pragma once

#include <cstdint>

namespace quib {

inline std::int16_t add16(int a, int b) { return static_cast<std::int16_t>(a + b); }
inline std::int16_t sub16(int a, int b) { return static_cast<std::int16_t>(a - b); }
// The low 16 bits of a signed 16 x 16-bit product.
inline std::int16_t mul16(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(a) * b);
}

}  // namespace quib
