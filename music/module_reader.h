// The loader's read stream over module_image.
#pragma once

#include <cstdint>

namespace quib {

// Copies the next n bytes of the image at read_cursor to `destination` and moves
// read_cursor on by n.
void module_read(std::uint8_t* destination, std::uint16_t n);
// Moves read_cursor on by n bytes without copying them.
void module_skip(std::uint16_t n);
// read_cursor back to the module's first byte (byte 367 of the image).
void module_rewind();

}  // namespace quib
