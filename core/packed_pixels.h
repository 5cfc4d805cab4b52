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

// Whether the host has vector registers for the lane types below. Without them
// (WebAssembly built without its SIMD extension) a lane type is a row of scalar
// operations, and a loop that gains only from doing lanes at once is better as a
// plain loop.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__)
inline constexpr bool HOST_HAS_VECTOR_REGISTERS = true;
#else
inline constexpr bool HOST_HAS_VECTOR_REGISTERS = false;
#endif

// Sixteen adjacent pixels as four packed words side by side, so that a row's
// arithmetic runs on whole vector registers where the host has them. Every operation
// is the words' own, lane by lane: the carries between a word's pixels stay exactly
// those of the single word.
using PackedLanes = std::uint32_t __attribute__((vector_size(16)));
inline constexpr int LANE_PIXELS = 16;

inline PackedLanes load_lanes(const std::uint8_t* p) {
  PackedLanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store_lanes(std::uint8_t* p, PackedLanes v) { std::memcpy(p, &v, sizeof v); }

inline PackedLanes average_packed(PackedLanes a, PackedLanes b) { return ((a + b) >> 1) & 0x7F7F7F7Fu; }

// The bytes of `source` at columns[0..3] as one packed word, and at columns[0..15]
// as sixteen pixels: a row seen through a column table, built in registers so that
// it is stored or averaged sixteen at a time. Always inlined: a call for every
// sixteen pixels would cost about what the gather does.
template <class Column>
[[gnu::always_inline]] inline std::uint32_t gather_packed(const std::uint8_t* source, const Column* columns) {
  std::uint32_t w = 0;
  for (int k = 0; k < 4; ++k) w |= static_cast<std::uint32_t>(source[columns[k]]) << (8 * k);
  return w;
}

template <class Column>
[[gnu::always_inline]] inline PackedLanes gather_lanes(const std::uint8_t* source, const Column* columns) {
  return PackedLanes{gather_packed(source, columns), gather_packed(source, columns + 4),
                     gather_packed(source, columns + 8), gather_packed(source, columns + 12)};
}

}  // namespace quib
