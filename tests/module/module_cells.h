// The embedded module's pattern cells, read straight from its bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/assets.h"

namespace module_bytes {

inline constexpr int CHANNELS = 6;
inline constexpr int PATTERNS = 20;
inline constexpr std::size_t HEADER = 1084;
// 64 rows of 4-byte cells: 1536 bytes a pattern.
inline constexpr std::size_t PATTERN_BYTES = 64 * CHANNELS * 4;

inline const std::uint8_t* module() { return assets::module_file; }

struct Cell {
  int sample;
  int period;
  int effect;
  int param;
};

// Arguments count from 0 and must be in range: nothing here checks them.
inline Cell cell(int pattern, int row, int channel) {
  const std::uint8_t* c = module() + HEADER + static_cast<std::size_t>(pattern) * PATTERN_BYTES +
                          static_cast<std::size_t>(row * CHANNELS + channel) * 4;
  // The sample number is split between bytes 0 and 2: 01 AC 2F 02 gives sample 2, period 428,
  // effect 15, param 2.
  return {(c[0] & 0xF0) | (c[2] >> 4), (c[0] & 0x0F) * 256 + c[1], c[2] & 0x0F, c[3]};
}

}  // namespace module_bytes
