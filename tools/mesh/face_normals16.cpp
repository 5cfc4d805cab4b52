/*
 * Measures how a mesh fares in the program's 16-bit normal arithmetic by passing its faces to the
 * quib routines and repeating the cross product in 64 bits for comparison. Both mesh-wide
 * functions take a face through the raw cross product first and normalisation second. One counts
 * faces that wrap or vanish, the other averages the results at each vertex.
 */
#include "mesh/face_normals16.h"

#include <cstdlib>

#include "render3d/meshes.h"

namespace meshtool {
namespace {

quib::MeshVector program_vector(const Vertex& v) {
  return {static_cast<std::int16_t>(v[0]), static_cast<std::int16_t>(v[1]), static_cast<std::int16_t>(v[2])};
}

}  // namespace

// The program's own routines, so the tool sees exactly what start-up computes.
std::array<std::int16_t, 3> face_normal16(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
  const quib::MeshVector n = quib::face_normal(program_vector(p0), program_vector(p1), program_vector(p2));
  return {n.x, n.y, n.z};
}

bool face_normal_wraps(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
  std::array<std::int64_t, 3> e1{};
  std::array<std::int64_t, 3> e2{};
  for (int i = 0; i < 3; ++i) {
    // Same edge order as the 16-bit routine; swapping the two would flip the sign.
    e1[i] = p0[i] - p1[i];
    e2[i] = p0[i] - p2[i];
  }
  const std::array<std::int64_t, 3> exact = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                             e1[0] * e2[1] - e1[1] * e2[0]};
  const auto n16 = face_normal16(p0, p1, p2);
  for (int i = 0; i < 3; ++i) {
    // Edges (200, 0, 0) and (0, 200, 0) give an exact z of 40000, which a 16-bit word holds as
    // -25536.
    if (exact[i] != n16[i]) {
      return true;
    }
  }
  return false;
}

std::array<std::int16_t, 3> normalise_127(const std::array<std::int16_t, 3>& n) {
  const quib::MeshVector out = quib::normalise_127({n[0], n[1], n[2]});
  return {out.x, out.y, out.z};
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
        // Cut back to 16 bits after each addition, so the sum wraps like a word although its slot
        // is wider.
        sums[corner][i] = static_cast<std::int16_t>(sums[corner][i] + faces[f][i]);
      }
      ++counts[corner];
    }
  }
  std::vector<std::array<std::int16_t, 3>> out;
  for (std::size_t v = 0; v < sums.size(); ++v) {
    // A vertex that no triangle uses divides by 1 and keeps a zero normal.
    const int count = counts[v] == 0 ? 1 : counts[v];
    std::array<std::int16_t, 3> n{};
    for (int i = 0; i < 3; ++i) {
      // Division truncates towards zero, the shift rounds down: -7 over 2 faces gives -3, then -2;
      // +7 gives 3, then 1.
      n[i] = static_cast<std::int16_t>((sums[v][i] / count) >> 1);
    }
    out.push_back(n);
  }
  return out;
}

}  // namespace meshtool
