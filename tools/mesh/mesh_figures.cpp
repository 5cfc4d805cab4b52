/*
 * Tests whether a mesh is a closed surface, measures its pieces and reach, and converts it to and
 * from its byte record. The closedness test and the volumes both depend on corner order, since
 * that order gives an edge its direction and a volume its sign. A volume's sign tells the winding
 * only once the surface is known to be closed. Writing and parsing share one pair of word helpers,
 * so their layouts must change together.
 */
#include "mesh/mesh_figures.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace meshtool {

std::string closedness_fault(const Mesh& mesh) {
  std::map<std::pair<int, int>, int> directed;
  for (const Triangle& t : mesh.triangles) {
    for (int k = 0; k < 3; ++k) {
      const int a = t[static_cast<std::size_t>(k)];
      const int b = t[static_cast<std::size_t>((k + 1) % 3)];
      // Must be rejected here: an edge a-a would later be found as its own opposite.
      if (a == b) {
        return "a triangle repeats a corner";
      }
      if (++directed[{a, b}] > 1) {
        return "edge " + std::to_string(a) + "-" + std::to_string(b) + " is used twice in one direction";
      }
    }
  }
  for (const auto& [edge, count] : directed) {
    // Counts above 1 have already returned, so finding the reverse edge proves exactly one use
    // each way. A lone triangle (0, 1, 2) fails with edge 0-1.
    if (directed.find({edge.second, edge.first}) == directed.end()) {
      return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " has no opposite";
    }
  }
  return {};
}

std::vector<std::int64_t> piece_volumes(const Mesh& mesh) {
  // Union-find over vertices joined by triangles.
  std::vector<int> parent(mesh.vertices.size());
  for (std::size_t i = 0; i < parent.size(); ++i) {
    parent[i] = static_cast<int>(i);
  }
  auto find = [&parent](int v) {
    while (parent[static_cast<std::size_t>(v)] != v) {
      // Points v at its grandparent and steps there, which shortens the path for later lookups.
      v = parent[static_cast<std::size_t>(v)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])];
    }
    return v;
  };
  for (const Triangle& t : mesh.triangles) {
    // One shared vertex is enough to put two triangles in the same piece.
    parent[static_cast<std::size_t>(find(t[1]))] = find(t[0]);
    parent[static_cast<std::size_t>(find(t[2]))] = find(t[0]);
  }
  std::map<int, std::int64_t> volume;
  for (const Triangle& t : mesh.triangles) {
    const Vertex& a = mesh.vertices[static_cast<std::size_t>(t[0])];
    const Vertex& b = mesh.vertices[static_cast<std::size_t>(t[1])];
    const Vertex& c = mesh.vertices[static_cast<std::size_t>(t[2])];
    // The determinant a . (b x c) is six times the signed volume of the tetrahedron from the
    // origin to this face. Over a closed surface the parts outside cancel, so the piece may lie
    // anywhere. Three 16-bit factors can exceed 32 bits, hence the widening.
    const std::int64_t det = static_cast<std::int64_t>(a[0]) *
                                 (static_cast<std::int64_t>(b[1]) * c[2] - static_cast<std::int64_t>(b[2]) * c[1]) -
                             static_cast<std::int64_t>(a[1]) *
                                 (static_cast<std::int64_t>(b[0]) * c[2] - static_cast<std::int64_t>(b[2]) * c[0]) +
                             static_cast<std::int64_t>(a[2]) *
                                 (static_cast<std::int64_t>(b[0]) * c[1] - static_cast<std::int64_t>(b[1]) * c[0]);
    // Needs a second pass, because roots are final only after all the joins.
    volume[find(t[0])] += det;
  }
  std::vector<std::int64_t> out;
  for (const auto& [root, v] : volume) {
    out.push_back(v);
  }
  return out;
}

double vertex_extent(const Mesh& mesh) {
  double extent = 0.0;
  for (const Vertex& v : mesh.vertices) {
    extent = std::max(extent, std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                                        static_cast<double>(v[2]) * v[2]));
  }
  return extent;
}

namespace {

void put_word(std::vector<std::uint8_t>& out, std::int32_t value) {
  // Keeps the low 16 bits, so -2 is stored as FE FF and get_word reads it back as -2.
  const auto w = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(w & 0xFF));
  out.push_back(static_cast<std::uint8_t>(w >> 8));
}

std::int16_t get_word(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::vector<std::uint8_t> mesh_record(const Mesh& mesh) {
  std::vector<std::uint8_t> out;
  put_word(out, static_cast<std::int32_t>(mesh.vertices.size()));
  put_word(out, static_cast<std::int32_t>(mesh.triangles.size()));
  for (const Vertex& v : mesh.vertices) {
    for (std::int32_t c : v) {
      if (c < -32768 || c > 32767) {
        throw std::runtime_error("mesh_record: coordinate does not fit 16 bits");
      }
      put_word(out, c);
    }
  }
  for (const Triangle& t : mesh.triangles) {
    for (int corner : t) {
      put_word(out, 6 * corner);  // the byte offset of the vertex's 6-byte record
    }
  }
  return out;
}

Mesh parse_mesh_record(const std::uint8_t* bytes, std::size_t size) {
  if (size < 4) {
    throw std::runtime_error("mesh record too short");
  }
  // Counts are read as unsigned, so they may go up to 65535.
  const auto nv = static_cast<std::uint16_t>(get_word(bytes));
  const auto nf = static_cast<std::uint16_t>(get_word(bytes + 2));
  // Four vertices and four faces need 4 + 24 + 24 = 52 bytes; bytes beyond the counts are ignored.
  if (size < 4 + 6u * nv + 6u * nf) {
    throw std::runtime_error("mesh record shorter than its counts");
  }
  Mesh mesh;
  const std::uint8_t* p = bytes + 4;
  for (int i = 0; i < nv; ++i, p += 6) {
    mesh.vertices.push_back({get_word(p), get_word(p + 2), get_word(p + 4)});
  }
  // p carries on from the end of the vertices, where the faces begin.
  for (int i = 0; i < nf; ++i, p += 6) {
    mesh.triangles.push_back({get_word(p) / 6, get_word(p + 2) / 6, get_word(p + 4) / 6});
  }
  return mesh;
}

}  // namespace meshtool
