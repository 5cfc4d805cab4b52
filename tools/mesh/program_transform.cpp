/*
 * Integer rotation and projection built on a sine table in which 16384 stands for 1. The
 * constructor fills the table, rotation combines its entries into a matrix, rotate applies that
 * matrix to a point or a normal, and project turns a rotated point into screen coordinates.
 * Products are cut to whole numbers one at a time, so regrouping the arithmetic changes results.
 */
#include "mesh/program_transform.h"

#include <cmath>

namespace meshtool {
namespace {

using i16 = std::int16_t;
using i32 = std::int32_t;

i16 w16(i32 v) { return static_cast<i16>(v); }

// 2.14 product: 32-bit product shifted right arithmetically by 14, low 16 bits.
i16 fm(i16 a, i16 b) { return w16((static_cast<i32>(a) * b) >> 14); }

}  // namespace

ProgramTransform::ProgramTransform() : sine_(900, 0) {
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < 180; ++k) {
    // Half-degree steps. The 0.01 lifts values that fall a hair short of a whole number: the sine
    // of 30 degrees must give 8192, not 8191.
    sine_[static_cast<std::size_t>(k)] =
        w16(static_cast<i32>(std::floor(16384.0 * std::sin(k * 0.5 * pi / 180.0) + 0.01)));
  }
  for (int k = 0; k < 180; ++k) {
    // The mirror puts entry 179 into entry 180 as well, so the peak is 16383 and 16384 does not
    // occur. At zero angles the diagonal is therefore 16382, and a coordinate of 1000 becomes 999.
    sine_[static_cast<std::size_t>(359 - k)] = sine_[static_cast<std::size_t>(k)];
  }
  // Must run upwards: from k = 360 on it reads entries it has just written. The 180 entries past
  // the full turn serve the cosine, whose index reaches 719 + 180 = 899.
  for (int k = 0; k < 540; ++k) {
    sine_[static_cast<std::size_t>(360 + k)] = w16(-sine_[static_cast<std::size_t>(k)]);
  }
}

// Angles must lie in 0..1439. Halving drops the lowest bit, so 300 and 301 give the same matrix.
Matrix ProgramTransform::rotation(int ax, int ay, int az) const {
  auto s = [this](int a) { return sine_[static_cast<std::size_t>(a / 2)]; };
  auto c = [this](int a) { return sine_[static_cast<std::size_t>(a / 2 + 180)]; };
  const i16 sa = s(ax), ca = c(ax), sb = s(ay), cb = c(ay), sc = s(az), cc = c(az);
  return {fm(cb, cc),
          fm(cb, sc),
          sb,
          w16(fm(fm(sa, sb), cc) + fm(ca, sc)),
          w16(fm(ca, cc) - fm(fm(sa, sb), sc)),
          fm(sa, cb),
          w16(fm(sa, sc) - fm(fm(ca, sb), cc)),
          w16(fm(fm(ca, sb), sc) + fm(sa, cc)),
          fm(ca, cb)};
}

// The minus signs live here and not in the matrix. The shift rounds down, so negating a factor
// instead would differ: fm(8192, 1) is 0 but fm(-8192, 1) is -1.
std::array<i16, 3> ProgramTransform::rotate(const Matrix& m, const std::array<i16, 3>& p) {
  return {w16(fm(m.m00, p[0]) - fm(m.m01, p[1]) + fm(m.m02, p[2])),
          w16(fm(m.m10, p[0]) + fm(m.m11, p[1]) - fm(m.m12, p[2])),
          w16(fm(m.m20, p[0]) + fm(m.m21, p[1]) + fm(m.m22, p[2]))};
}

// d and e must differ, or the division is by zero. A point at z = e keeps its size; the quotient
// is cut towards zero before the centre is added.
std::array<i16, 2> ProgramTransform::project(const std::array<i16, 3>& p, int d, int e, int cx, int cy) {
  const i16 k = w16(d - p[2]);
  const i16 q = w16(d - e);
  return {w16(static_cast<i32>(p[0]) * k / q + cx), w16(static_cast<i32>(p[1]) * k / q + cy)};
}

}  // namespace meshtool
