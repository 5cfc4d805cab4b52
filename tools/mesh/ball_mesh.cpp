#include "mesh/ball_mesh.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace meshtool {
namespace {

constexpr double PI = 3.14159265358979323846;

// Sign of the volume of the tetrahedron (a, b, c, d), exact on integers.
std::int64_t orient(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
  const std::int64_t bx = b[0] - a[0], by = b[1] - a[1], bz = b[2] - a[2];
  const std::int64_t cx = c[0] - a[0], cy = c[1] - a[1], cz = c[2] - a[2];
  const std::int64_t dx = d[0] - a[0], dy = d[1] - a[1], dz = d[2] - a[2];
  return bx * (cy * dz - cz * dy) - by * (cx * dz - cz * dx) + bz * (cx * dy - cy * dx);
}

}  // namespace

Mesh make_ball(const BallShape& s) {
  if (s.points < 4) {
    throw std::runtime_error("ball: needs at least 4 points");
  }
  Mesh mesh;
  const double golden_angle = PI * (3.0 - std::sqrt(5.0));
  for (int k = 0; k < s.points; ++k) {
    const double z = 1.0 - (2.0 * k + 1.0) / s.points;
    const double r = std::sqrt(1.0 - z * z);
    const double theta = golden_angle * k;
    mesh.vertices.push_back({static_cast<std::int32_t>(std::lround(s.centre[0] + s.radius * r * std::cos(theta))),
                             static_cast<std::int32_t>(std::lround(s.centre[1] + s.radius * r * std::sin(theta))),
                             static_cast<std::int32_t>(std::lround(s.centre[2] + s.radius * z))});
  }
  // The hull by brute force: a triple of points is a face when every other point lies
  // strictly on one side of its plane. Few points, so the quartic cost does not matter,
  // and exact integer tests make the result the same on every run.
  const int n = s.points;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      for (int k = j + 1; k < n; ++k) {
        int above = 0;
        int below = 0;
        for (int l = 0; l < n; ++l) {
          if (l == i || l == j || l == k) {
            continue;
          }
          const std::int64_t o = orient(mesh.vertices[i], mesh.vertices[j], mesh.vertices[k], mesh.vertices[l]);
          if (o == 0) {
            throw std::runtime_error("ball: four points on one plane; change the point count or radius");
          }
          (o > 0 ? above : below) += 1;
        }
        if (above == 0) {
          // All others below (i, j, k): its normal (j - i) x (k - i) points out.
          mesh.triangles.push_back({i, j, k});
        } else if (below == 0) {
          mesh.triangles.push_back({i, k, j});
        }
      }
    }
  }
  if (static_cast<int>(mesh.triangles.size()) != 2 * n - 4) {
    throw std::runtime_error("ball: hull has " + std::to_string(mesh.triangles.size()) + " faces, expected " +
                             std::to_string(2 * n - 4));
  }
  return mesh;
}

}  // namespace meshtool
