#include "mesh/screen_sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace meshtool {
namespace {

using i16 = std::int16_t;
using i32 = std::int32_t;

i16 w16(i32 v) { return static_cast<i16>(v); }

// 2.14 product: 32-bit product shifted right arithmetically by 14, low 16 bits.
i16 fm(i16 a, i16 b) { return w16((static_cast<i32>(a) * b) >> 14); }

std::vector<i16> make_sine_table() {
  std::vector<i16> t(900, 0);
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < 180; ++k) {
    t[static_cast<std::size_t>(k)] = w16(static_cast<i32>(std::floor(16384.0 * std::sin(k * 0.5 * pi / 180.0) + 0.01)));
  }
  for (int k = 0; k < 180; ++k) {
    t[static_cast<std::size_t>(359 - k)] = t[static_cast<std::size_t>(k)];
  }
  for (int k = 0; k < 540; ++k) {
    t[static_cast<std::size_t>(360 + k)] = w16(-t[static_cast<std::size_t>(k)]);
  }
  return t;
}

struct Matrix {
  i16 m00, m01, m02, m10, m11, m12, m20, m21, m22;
};

Matrix build_rotation(const std::vector<i16>& sine, int ax, int ay, int az) {
  auto s = [&sine](int a) { return sine[static_cast<std::size_t>(a / 2)]; };
  auto c = [&sine](int a) { return sine[static_cast<std::size_t>(a / 2 + 180)]; };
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

}  // namespace

ScreenSizes screen_sizes(const Mesh& mesh, int angle_step, int e, int cx, int cy) {
  constexpr i32 D = 420;
  const std::vector<i16> sine = make_sine_table();
  ScreenSizes out;
  std::vector<i32> sx(mesh.vertices.size());
  std::vector<i32> sy(mesh.vertices.size());
  for (int ax = 0; ax < 1440; ax += angle_step) {
    for (int ay = 0; ay < 1440; ay += angle_step) {
      for (int az = 0; az < 1440; az += angle_step) {
        const Matrix m = build_rotation(sine, ax, ay, az);
        for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
          const i16 x = w16(mesh.vertices[v][0]), y = w16(mesh.vertices[v][1]), z = w16(mesh.vertices[v][2]);
          const i16 X = w16(fm(m.m00, x) - fm(m.m01, y) + fm(m.m02, z));
          const i16 Y = w16(fm(m.m10, x) + fm(m.m11, y) - fm(m.m12, z));
          const i16 Z = w16(fm(m.m20, x) + fm(m.m21, y) + fm(m.m22, z));
          const i16 k = w16(D - Z);
          const i16 q = w16(D - e);
          sx[v] = w16(static_cast<i32>(X) * k / q + cx);
          sy[v] = w16(static_cast<i32>(Y) * k / q + cy);
        }
        ++out.rotations;
        for (const Triangle& t : mesh.triangles) {
          const i32 x0 = sx[t[0]], y0 = sy[t[0]], x1 = sx[t[1]], y1 = sy[t[1]], x2 = sx[t[2]], y2 = sy[t[2]];
          const i32 c = w16(y2 - y1) * w16(x0 - x1) - w16(x2 - x1) * w16(y0 - y1);
          if (c <= 0) {
            continue;
          }
          const i32 top = std::min({y0, y1, y2});
          const i32 bottom = std::max({y0, y1, y2});
          if (bottom < 0 || top > 199) {
            continue;
          }
          const i32 width = std::max({x0, x1, x2}) - std::min({x0, x1, x2});
          const i32 height = bottom - top;
          ++out.drawn;
          out.widest = std::max(out.widest, width);
          out.tallest = std::max(out.tallest, height);
          if (width >= 190 || height >= 190) {
            ++out.oversized;
          }
        }
      }
    }
  }
  return out;
}

}  // namespace meshtool
