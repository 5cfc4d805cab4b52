// Placeholder until the rotation code lands.
#include "render3d/rotation.h"

namespace quib {
// Leaves points unturned and projects them by adding the centre, without depth scaling.
void build_rotation(std::int16_t, std::int16_t, std::int16_t) {}
Rotated rotate_point(std::int16_t x, std::int16_t y, std::int16_t z) { return {x, y, z}; }
Projected project_point(Rotated p, std::int16_t, std::int16_t, std::int16_t cx, std::int16_t cy) {
  // The int sums need narrowing casts inside braces; x -30, cx 160 gives 130.
  return {static_cast<std::int16_t>(p.x + cx), static_cast<std::int16_t>(p.y + cy), p.z};
}
}  // namespace quib
