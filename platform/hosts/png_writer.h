// Frames as PNG files, in the colours the DAC gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace pc {

// 8-bit RGB of a 6-bit DAC component: (c << 2) | (c >> 4).
inline std::uint8_t dac_to_8bit(std::uint8_t c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); }

// The snapshot as 320 x 200 RGB (text mode gives black).
std::vector<std::uint8_t> snapshot_rgb(const Snapshot& snapshot);

// Writes width x height RGB pixels as an output file (see output_file.h); false
// with a one-line `error`, and nothing left, when it cannot be written.
bool write_png(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string& error);

}  // namespace pc
