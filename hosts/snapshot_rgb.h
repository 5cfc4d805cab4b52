// A snapshot in the colours the DAC gives its pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/host.h"

namespace pc {

// 8-bit RGB of a 6-bit DAC component: (c << 2) | (c >> 4).
inline std::uint8_t dac_to_8bit(std::uint8_t c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); }

// The colour each of the 256 pixel values shows, in 8-bit RGB. Text mode shows
// black, in frames and recordings alike: every picture of a snapshot, whatever its
// size or format, takes its colours from here, once a frame, and indexes them.
using RgbPalette = std::array<std::array<std::uint8_t, 3>, 256>;
RgbPalette snapshot_palette(const Snapshot& snapshot);

// The snapshot as 320 x 200 RGB.
std::vector<std::uint8_t> snapshot_rgb(const Snapshot& snapshot);

}  // namespace pc
