// Turns a painted tone field into palette indices. A tone is a position on the ramp
// (9.0 .. 42.0, fractions lying between two neighbouring ramp colours) or black.
#pragma once

#include <cstdint>
#include <vector>

namespace picturetool {

inline constexpr float BLACK = -1.0f;  // tone of a pixel drawn in colour 0
inline constexpr int LOWEST_RAMP = 9;
inline constexpr int HIGHEST_RAMP = 42;

// Neighbouring ramp colours differ little, so an ordered (Bayer 4 x 4) dither between
// the two colours around each tone gives smooth gradients without the crawling noise
// of error diffusion, which the scenes would magnify and wobble.
std::vector<std::uint8_t> quantise(const std::vector<float>& tones, int width, int height);

}  // namespace picturetool
