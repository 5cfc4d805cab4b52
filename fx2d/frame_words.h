// Two- and four-pixel words at 16-bit offsets into a 64 KB frame buffer. Offsets
// wrap at 65536, and so does a word that starts in the last bytes of the buffer:
// its later bytes are those at the start. Every caller's buffer is 65536 bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace quib {

inline constexpr std::uint32_t WRAP_MASK = 0xFFFF;

inline std::uint16_t load16_at(const std::uint8_t* frame, std::uint16_t offset) {
  if (offset != WRAP_MASK) {
    std::uint16_t w;
    std::memcpy(&w, frame + offset, 2);
    return w;  // little-endian host: the lower offset is the low byte
  }
  return static_cast<std::uint16_t>(frame[offset] | frame[0] << 8);
}

inline void store16_at(std::uint8_t* frame, std::uint16_t offset, std::uint16_t w) {
  if (offset != WRAP_MASK) {
    std::memcpy(frame + offset, &w, 2);
    return;
  }
  frame[offset] = static_cast<std::uint8_t>(w);
  frame[0] = static_cast<std::uint8_t>(w >> 8);
}

inline std::uint32_t load32_at(const std::uint8_t* frame, std::uint16_t offset) {
  if (offset <= WRAP_MASK - 3) {
    std::uint32_t w;
    std::memcpy(&w, frame + offset, 4);
    return w;
  }
  std::uint32_t w = 0;
  for (std::uint32_t k = 0; k < 4; ++k) w |= static_cast<std::uint32_t>(frame[(offset + k) & WRAP_MASK]) << (8 * k);
  return w;
}

inline void store32_at(std::uint8_t* frame, std::uint16_t offset, std::uint32_t w) {
  if (offset <= WRAP_MASK - 3) {
    std::memcpy(frame + offset, &w, 4);
    return;
  }
  for (std::uint32_t k = 0; k < 4; ++k) frame[(offset + k) & WRAP_MASK] = static_cast<std::uint8_t>(w >> (8 * k));
}

}  // namespace quib
