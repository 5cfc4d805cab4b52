// Paints the sunset: sky, sun and glow, lit clouds, headland and island, the sea
// with its glitter path, a boat and birds, as a field of ramp tones.
#pragma once

#include <vector>

#include "picture/scene_values.h"

namespace picturetool {

inline constexpr int WIDTH = 320;
inline constexpr int HEIGHT = 200;

std::vector<float> paint_sunset(const SceneValues& scene);

}  // namespace picturetool
