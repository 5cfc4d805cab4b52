// Serialises a Song as a "6CHN" module with 31 sample records.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/composer/song.h"

namespace composer {

// The module file's bytes: 1084-byte header, the patterns, the sample bodies.
// Throws std::runtime_error if the song does not fit the format.
std::vector<std::uint8_t> write_module(const Song& song);

}  // namespace composer
