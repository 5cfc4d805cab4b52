// Pictures as PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Writes width x height RGB pixels as an output file (see output_file.h); false
// with a one-line `error`, and nothing left, when it cannot be written.
bool write_png(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string& error);

}  // namespace pc
