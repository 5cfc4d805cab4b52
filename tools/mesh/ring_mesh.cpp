#include "mesh/ring_mesh.h"

#include <cmath>
#include <stdexcept>

namespace meshtool {
namespace {

using Vec = std::array<double, 3>;

constexpr double PI = 3.14159265358979323846;
constexpr int ARC_SAMPLES = 20000;

Vec axis(int i) {
  Vec v{0.0, 0.0, 0.0};
  v[static_cast<std::size_t>(i)] = 1.0;
  return v;
}

Vec add(const Vec& p, const Vec& q, double s) { return {p[0] + s * q[0], p[1] + s * q[1], p[2] + s * q[2]}; }

Vec cross(const Vec& p, const Vec& q) {
  return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}

double length(const Vec& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

Vec centre_point(const RingShape& s, double t) {
  return add(add({0.0, 0.0, 0.0}, axis(s.long_axis), s.a * std::cos(t)), axis(s.short_axis), s.b * std::sin(t));
}

// Parameters t_i of points spaced evenly by arc length along the ellipse, so that the
// tube's triangles are about equal in size all the way round.
std::vector<double> even_arc_parameters(const RingShape& s) {
  std::vector<double> arc(ARC_SAMPLES + 1, 0.0);
  Vec previous = centre_point(s, 0.0);
  for (int k = 1; k <= ARC_SAMPLES; ++k) {
    const Vec p = centre_point(s, 2.0 * PI * k / ARC_SAMPLES);
    arc[static_cast<std::size_t>(k)] = arc[static_cast<std::size_t>(k - 1)] + length(add(p, previous, -1.0));
    previous = p;
  }
  std::vector<double> t;
  std::size_t k = 0;
  for (int i = 0; i < s.segments_along; ++i) {
    const double target = arc.back() * i / s.segments_along;
    while (arc[k + 1] < target) {
      ++k;
    }
    const double f = (target - arc[k]) / (arc[k + 1] - arc[k]);
    t.push_back(2.0 * PI * (static_cast<double>(k) + f) / ARC_SAMPLES);
  }
  return t;
}

}  // namespace

Mesh make_ring(const RingShape& s) {
  if (s.long_axis == s.short_axis || s.segments_along < 3 || s.segments_around < 3) {
    throw std::runtime_error("ring: bad axes or segment counts");
  }
  const Vec plane_normal = cross(axis(s.long_axis), axis(s.short_axis));
  const std::vector<double> params = even_arc_parameters(s);
  Mesh mesh;
  std::vector<Vec> exact;
  for (double t : params) {
    const Vec c = centre_point(s, t);
    const Vec tangent =
        add(add({0.0, 0.0, 0.0}, axis(s.long_axis), -s.a * std::sin(t)), axis(s.short_axis), s.b * std::cos(t));
    Vec out = cross(tangent, plane_normal);
    const double l = length(out);
    out = {out[0] / l, out[1] / l, out[2] / l};
    for (int j = 0; j < s.segments_around; ++j) {
      // Half a step of phase so that the tube has flat faces, not edges, at its
      // outermost and innermost lines.
      const double phi = 2.0 * PI * (j + 0.5) / s.segments_around;
      const Vec p = add(add(c, out, s.tube * std::cos(phi)), plane_normal, s.tube * std::sin(phi));
      exact.push_back(p);
      mesh.vertices.push_back({static_cast<std::int32_t>(std::lround(p[0])),
                               static_cast<std::int32_t>(std::lround(p[1])),
                               static_cast<std::int32_t>(std::lround(p[2]))});
    }
  }
  const int n = s.segments_along;
  const int m = s.segments_around;
  auto index = [m, n](int i, int j) { return ((i % n + n) % n) * m + (j % m + m) % m; };
  // Going along the centre line then around the tube, (next along) x (next around)
  // points out of the tube for this parametrisation; each quad is split on the same
  // diagonal so that every vertex sees the same fan of six triangles.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      const int p00 = index(i, j);
      const int p10 = index(i + 1, j);
      const int p11 = index(i + 1, j + 1);
      const int p01 = index(i, j + 1);
      mesh.triangles.push_back({p00, p10, p11});
      mesh.triangles.push_back({p00, p11, p01});
    }
  }
  return mesh;
}

double distance_to_centre_line(const RingShape& s, const std::array<double, 3>& p) {
  double best = 1e30;
  for (int k = 0; k < ARC_SAMPLES; ++k) {
    best = std::min(best, length(add(p, centre_point(s, 2.0 * PI * k / ARC_SAMPLES), -1.0)));
  }
  return best;
}

}  // namespace meshtool
