// A snapshot in the colours the DAC gives its pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host.h"

namespace pc {

// 8-bit RGB of a 6-bit DAC component: (c << 2) | (c >> 4).
inline std::uint8_t dac_to_8bit(std::uint8_t c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); }

// The snapshot as 320 x 200 RGB (text mode gives black).
std::vector<std::uint8_t> snapshot_rgb(const Snapshot& snapshot);

}  // namespace pc
