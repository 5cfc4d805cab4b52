// Writes 8-bit RGB previews of the art as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artkit {

// rgb holds width * height * 3 bytes, row by row. Throws std::runtime_error on failure.
void write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

// An image of palette indices shown in the scene palette, each pixel scaled up to a
// block of scale_x by scale_y.
std::vector<std::uint8_t> indexed_to_rgb(const std::vector<std::uint8_t>& indices, int width, int height, int scale_x,
                                         int scale_y);

}  // namespace artkit
