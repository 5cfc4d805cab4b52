/*
 * Measures triangles by brute force: it turns the mesh through a grid of angles, projects the
 * vertices once per rotation, then tests each triangle from those shared coordinates. Triangles
 * that face away or miss the screen's rows are dropped before the maxima and counts are updated.
 * The totals run over all rotations, so one triangle can be counted many times.
 */
#include "mesh/screen_sizes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mesh/program_transform.h"

namespace meshtool {

// angle_step must be positive or the loops do not end. The work grows with the cube of the steps:
// 90 gives 16 per axis and 4096 rotations, while 45 gives 32768.
ScreenSizes screen_sizes(const Mesh& mesh, int angle_step, int e, int cx, int cy) {
  constexpr int D = 420;
  const ProgramTransform transform;
  ScreenSizes out;
  std::vector<std::int32_t> sx(mesh.vertices.size());
  std::vector<std::int32_t> sy(mesh.vertices.size());
  for (int ax = 0; ax < 1440; ax += angle_step) {
    for (int ay = 0; ay < 1440; ay += angle_step) {
      for (int az = 0; az < 1440; az += angle_step) {
        const Matrix m = transform.rotation(ax, ay, az);
        for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
          const std::array<std::int16_t, 3> p = {static_cast<std::int16_t>(mesh.vertices[v][0]),
                                                 static_cast<std::int16_t>(mesh.vertices[v][1]),
                                                 static_cast<std::int16_t>(mesh.vertices[v][2])};
          const auto s = ProgramTransform::project(ProgramTransform::rotate(m, p), D, e, cx, cy);
          sx[v] = s[0];
          sy[v] = s[1];
        }
        ++out.rotations;
        for (const Triangle& t : mesh.triangles) {
          const std::int32_t x0 = sx[t[0]], y0 = sy[t[0]], x1 = sx[t[1]], y1 = sy[t[1]], x2 = sx[t[2]], y2 = sy[t[2]];
          // The back-face test: 16-bit differences, 32-bit products; drawn when positive.
          const std::int32_t c = static_cast<std::int16_t>(y2 - y1) * static_cast<std::int16_t>(x0 - x1) -
                                 static_cast<std::int16_t>(x2 - x1) * static_cast<std::int16_t>(y0 - y1);
          // Zero is dropped too, so triangles seen edge-on do not count as drawn.
          if (c <= 0) {
            continue;
          }
          const std::int32_t top = std::min({y0, y1, y2});
          const std::int32_t bottom = std::max({y0, y1, y2});
          // Only rows are tested. A triangle wholly to the left or right of the screen still
          // counts.
          if (bottom < 0 || top > 199) {
            continue;
          }
          // Extents are differences of corner coordinates and are not clipped to the screen:
          // columns 10 and 200 give 190, which is enough to count as oversized.
          const std::int32_t width = std::max({x0, x1, x2}) - std::min({x0, x1, x2});
          const std::int32_t height = bottom - top;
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
