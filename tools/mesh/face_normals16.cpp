#include "mesh/face_normals16.h"

#include <cstdlib>

namespace meshtool {
namespace {

std::int16_t w16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// The low 16 bits of a 16 x 16-bit signed product.
std::int16_t mul16(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(a) * static_cast<std::int32_t>(b));
}

}  // namespace

std::array<std::int16_t, 3> face_normal16(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
  std::array<std::int16_t, 3> e1{};
  std::array<std::int16_t, 3> e2{};
  for (int i = 0; i < 3; ++i) {
    e1[i] = w16(p0[i] - p1[i]);
    e2[i] = w16(p0[i] - p2[i]);
  }
  return {w16(mul16(e1[1], e2[2]) - mul16(e1[2], e2[1])),
          w16(mul16(e1[2], e2[0]) - mul16(e1[0], e2[2])),
          w16(mul16(e1[0], e2[1]) - mul16(e1[1], e2[0]))};
}

bool face_normal_wraps(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
  std::array<std::int64_t, 3> e1{};
  std::array<std::int64_t, 3> e2{};
  for (int i = 0; i < 3; ++i) {
    e1[i] = p0[i] - p1[i];
    e2[i] = p0[i] - p2[i];
  }
  const std::array<std::int64_t, 3> exact = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                             e1[0] * e2[1] - e1[1] * e2[0]};
  const auto n16 = face_normal16(p0, p1, p2);
  for (int i = 0; i < 3; ++i) {
    if (exact[i] != n16[i]) {
      return true;
    }
  }
  return false;
}

std::uint32_t int_sqrt(std::uint32_t n) {
  // Signed compares, as the routine makes them: from 2^31 on the rest reads negative
  // and nothing is subtracted, so the root stays 0.
  std::int32_t root = 0;
  std::int32_t bit = 1 << 30;
  std::int32_t rest = static_cast<std::int32_t>(n);
  while (bit != 0) {
    if (rest >= bit && rest - bit >= root) {
      rest = rest - bit - root;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<std::uint32_t>(root);
}

std::array<std::int16_t, 3> normalise_127(const std::array<std::int16_t, 3>& n) {
  std::uint32_t s2 = 0;
  for (std::int16_t c : n) {
    s2 += static_cast<std::uint32_t>(static_cast<std::int32_t>(c) * static_cast<std::int32_t>(c));
  }
  const std::uint32_t length = int_sqrt(s2);
  const std::uint32_t f = length == 0 ? 0 : (0x7F00u / length) & 0xFFFFu;
  std::array<std::int16_t, 3> out{};
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t magnitude = ((static_cast<std::uint32_t>(std::abs(n[i])) * f) & 0xFFFFu) >> 8;
    out[i] = static_cast<std::int16_t>(n[i] < 0 ? -static_cast<std::int32_t>(magnitude)
                                                : static_cast<std::int32_t>(magnitude));
  }
  return out;
}

FaceNormalFigures face_normal_figures(const Mesh& mesh) {
  FaceNormalFigures figures;
  for (const Triangle& t : mesh.triangles) {
    const Vertex& p0 = mesh.vertices[t[0]];
    const Vertex& p1 = mesh.vertices[t[1]];
    const Vertex& p2 = mesh.vertices[t[2]];
    if (face_normal_wraps(p0, p1, p2)) {
      ++figures.wrapped;
    }
    const auto n = normalise_127(face_normal16(p0, p1, p2));
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) {
      ++figures.zero;
    }
  }
  return figures;
}

std::vector<std::array<std::int16_t, 3>> vertex_normals(const Mesh& mesh) {
  std::vector<std::array<std::int16_t, 3>> faces;
  for (const Triangle& t : mesh.triangles) {
    faces.push_back(normalise_127(face_normal16(mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]])));
  }
  std::vector<std::array<std::int32_t, 3>> sums(mesh.vertices.size(), {0, 0, 0});
  std::vector<int> counts(mesh.vertices.size(), 0);
  for (std::size_t f = 0; f < mesh.triangles.size(); ++f) {
    for (int corner : mesh.triangles[f]) {
      for (int i = 0; i < 3; ++i) {
        sums[corner][i] = static_cast<std::int16_t>(sums[corner][i] + faces[f][i]);
      }
      ++counts[corner];
    }
  }
  std::vector<std::array<std::int16_t, 3>> out;
  for (std::size_t v = 0; v < sums.size(); ++v) {
    const int count = counts[v] == 0 ? 1 : counts[v];
    std::array<std::int16_t, 3> n{};
    for (int i = 0; i < 3; ++i) {
      n[i] = static_cast<std::int16_t>((sums[v][i] / count) >> 1);
    }
    out.push_back(n);
  }
  return out;
}

}  // namespace meshtool
