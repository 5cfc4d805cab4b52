// The object as the tools handle it: integer vertices and triangles of vertex numbers,
// each triangle wound so that (P1 - P0) x (P2 - P0) points out of the surface.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace meshtool {

using Vertex = std::array<std::int32_t, 3>;
using Triangle = std::array<int, 3>;

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<Triangle> triangles;
};

// Appends piece's vertices and triangles to mesh, renumbering piece's corners.
inline void append(Mesh& mesh, const Mesh& piece) {
  const int base = static_cast<int>(mesh.vertices.size());
  mesh.vertices.insert(mesh.vertices.end(), piece.vertices.begin(), piece.vertices.end());
  for (const Triangle& t : piece.triangles) {
    mesh.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
  }
}

}  // namespace meshtool
