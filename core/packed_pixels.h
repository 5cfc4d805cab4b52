// Four adjacent pixels as one 32-bit word, the leftmost in the low byte.
#pragma once

#include <cstdint>
#include <cstring>

namespace quib {

inline std::uint32_t load_packed(const std::uint8_t* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;  // little-endian host: the byte at the lowest offset is the low byte
}

inline void store_packed(std::uint8_t* p, std::uint32_t w) { std::memcpy(p, &w, 4); }

// Per-pixel average as one addition, one shift and one mask. A carry out of one
// pixel's byte goes into its neighbour and the shift moves a neighbour's bit into
// bit 7: the mask clears that bit. Exact for pixels below 128 (intended as is).
inline std::uint32_t average_packed(std::uint32_t a, std::uint32_t b) { return ((a + b) >> 1) & 0x7F7F7F7Fu; }

}  // namespace quib
