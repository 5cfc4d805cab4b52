// The program's integer rotation (2.14 fixed point, angles in 1440ths of a turn) and its
// depth-scaled projection, reproduced for the mesh checks and previews.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace meshtool {

struct Matrix {
  std::int16_t m00, m01, m02, m10, m11, m12, m20, m21, m22;
};

class ProgramTransform {
 public:
  ProgramTransform();

  Matrix rotation(int ax, int ay, int az) const;
  static std::array<std::int16_t, 3> rotate(const Matrix& m, const std::array<std::int16_t, 3>& p);
  // (sx, sy) of a rotated point with depth constant d, scale depth e and centre (cx, cy).
  static std::array<std::int16_t, 2> project(const std::array<std::int16_t, 3>& p, int d, int e, int cx, int cy);

 private:
  std::vector<std::int16_t> sine_;
};

}  // namespace meshtool
