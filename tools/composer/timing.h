// How long one pass of the song lasts, as the demo's player times it.
#pragma once

#include <vector>

#include "tools/composer/song.h"

namespace composer {

// Start of every order position and the end of the pass, in milliseconds.
// Rows last `speed` ticks; Fxx from 32 up sets floor(2 x xx / 5) ticks per
// second (the player's integer tick rate), below 32 the speed. The song starts at
// speed 6 and 50 ticks per second.
std::vector<double> position_starts_ms(const Song& song);

}  // namespace composer
