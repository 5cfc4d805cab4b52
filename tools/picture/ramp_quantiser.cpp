/*
 * Rounds each tone up or down by a threshold fixed by pixel position, so the output is repeatable.
 */
#include "picture/ramp_quantiser.h"

#include <algorithm>
#include <cmath>

namespace picturetool {

std::vector<std::uint8_t> quantise(const std::vector<float>& tones, int width, int height) {
  static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<std::uint8_t> out(tones.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * width + x);
      if (tones[i] == BLACK) {
        out[i] = 0;
        continue;
      }
      // Thresholds run from 1/32 to 31/32: whole tones stay put, while 20.25 becomes 21 at 4 of 16
      // positions, else 20.
      const float threshold = (static_cast<float>(bayer[y & 3][x & 3]) + 0.5f) / 16.0f;
      const int c = static_cast<int>(std::floor(tones[i] + threshold));
      out[i] = static_cast<std::uint8_t>(std::clamp(c, LOWEST_RAMP, HIGHEST_RAMP));
    }
  }
  return out;
}

}  // namespace picturetool
