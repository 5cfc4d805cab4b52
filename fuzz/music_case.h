// One case of the music player's fuzzing: the case's bytes as the module (placed in
// the image after its 367 zero bytes, as the program carries it), loaded and played
// for 3,000 ticks, the first 300 each followed by both card phases. A module is
// data: whatever its bytes, nothing may read or write outside the image, the
// pattern block, the order table or the tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quib::fuzz {

// False when a row read ran past the end of the pattern block: that block lies
// inside the emulated DOS arena, where the address sanitizer sees no border.
bool run_music_case(const std::uint8_t* data, std::size_t size);

}  // namespace quib::fuzz
