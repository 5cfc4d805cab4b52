// 2.14 fixed-point rotation and the linear depth-scaled projection.
#pragma once

#include <cstdint>

namespace quib {

// (a * b) >> 14 on the 32-bit product, arithmetic (rounds toward minus infinity),
// low 16 bits kept.
inline std::int16_t fix_mul(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>((static_cast<std::int32_t>(a) * b) >> 14);
}

struct Rotated {
  std::int16_t x, y, z;
};

struct Projected {
  std::int16_t sx, sy, depth;
};

// main_data.rotation_matrix from three angles (even byte offsets into sine_table, 0..1438).
void build_rotation(std::int16_t ax, std::int16_t ay, std::int16_t az);
// A point or normal turned by main_data.rotation_matrix.
Rotated rotate_point(std::int16_t x, std::int16_t y, std::int16_t z);
// Linear projection: scale (d - z) / (d - e); 1 at depth e, 0 at depth d, mirrored beyond.
Projected project_point(Rotated p, std::int16_t d, std::int16_t e, std::int16_t centre_x, std::int16_t centre_y);

// The once-per-frame angle wrap: above 1438, subtract 1438 (one entry short of a
// full turn, so the angle steps back half a degree at each wrap; intended).
inline std::int16_t wrap_angle(std::int16_t angle) {
  return angle > 1438 ? static_cast<std::int16_t>(angle - 1438) : angle;
}

}  // namespace quib
