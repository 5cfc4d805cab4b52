// Vertex normals at start-up: half the average of the length-127 normals of the
// faces around each vertex, in the 16-bit integer arithmetic of the original.
#include <algorithm>
#include <array>
#include <vector>

#include "core/tables.h"
#include "core/word16.h"
#include "render3d/meshes.h"

namespace quib {

std::int16_t face_normals[MAX_FACE_NORMALS][3];

// Every product and difference wraps at 16 bits; a triangle large enough to wrap
// gets the wrapped values as its normal (intended).
MeshVector face_normal(MeshVector p0, MeshVector p1, MeshVector p2) {
  const MeshVector e1 = {sub16(p0.x, p1.x), sub16(p0.y, p1.y), sub16(p0.z, p1.z)};
  const MeshVector e2 = {sub16(p0.x, p2.x), sub16(p0.y, p2.y), sub16(p0.z, p2.z)};
  return {sub16(mul16(e1.y, e2.z), mul16(e1.z, e2.y)), sub16(mul16(e1.z, e2.x), mul16(e1.x, e2.z)),
          sub16(mul16(e1.x, e2.y), mul16(e1.y, e2.x))};
}

namespace {

// |c| x f, reduced modulo 65536, shifted right by 8, with the sign of c.
std::int16_t scaled_component(std::int16_t c, std::uint16_t f) {
  const std::uint32_t magnitude =
      c < 0 ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(c)) : static_cast<std::uint32_t>(c);
  const auto scaled = static_cast<std::int16_t>(((magnitude * f) & 0xFFFFu) >> 8);
  return c < 0 ? static_cast<std::int16_t>(-scaled) : scaled;
}

}  // namespace

std::uint32_t int_sqrt(std::uint32_t n) {
  // Both comparisons are signed 32-bit: for n of 2^31 or more the rest reads
  // negative, nothing ever compares true and the root stays 0 (intended). No face
  // of the shipped object or landscape comes near: their squared lengths stay far
  // below 2^31.
  std::int32_t root = 0;
  std::int32_t bit = 1 << 30;
  auto rest = static_cast<std::int32_t>(n);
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

MeshVector normalise_127(MeshVector n) {
  // The sum of the three squares is 32-bit and may wrap (each square is up to 2^30).
  const std::uint32_t s2 = static_cast<std::uint32_t>(n.x * n.x) + static_cast<std::uint32_t>(n.y * n.y) +
                           static_cast<std::uint32_t>(n.z * n.z);
  const std::uint32_t length = int_sqrt(s2);
  // 0x7F00 / L: 127 in 8.8 fixed point per unit of length.
  const auto f = static_cast<std::uint16_t>(length == 0 ? 0 : 32512u / length);
  return {scaled_component(n.x, f), scaled_component(n.y, f), scaled_component(n.z, f)};
}

void compute_normals(std::uint8_t* record, int corners_per_face) {
  const MeshPointers mesh = mesh_layout(record, corners_per_face);
  // Deliberate guard: counts beyond the scratch array and times_six_table (1200
  // each) are cut there; both stored meshes are well inside.
  const int nv = std::min<int>(record_vertex_count(record), MAX_MESH_VERTICES);
  const int nf = std::min<int>(record_face_count(record), MAX_FACE_NORMALS);
  const auto corner_at = [&](int face, int k) {
    return static_cast<std::uint16_t>(load_word(mesh.faces + 2 * (face * corners_per_face + k)));
  };

  // Every face's normal from its first three corners, at length 127.
  for (int f = 0; f < nf; ++f) {
    const MeshVector n = normalise_127(face_normal(load_vector(mesh.vertices + corner_at(f, 0)),
                                                   load_vector(mesh.vertices + corner_at(f, 1)),
                                                   load_vector(mesh.vertices + corner_at(f, 2))));
    face_normals[f][0] = n.x;
    face_normals[f][1] = n.y;
    face_normals[f][2] = n.z;
  }

  // Per vertex, the faces that have it among their corners (once per face).
  // A corner is its vertex's byte offset, times_six_table[v] = 6 v: one pass over
  // the faces finds every vertex's, in the same face order (the 16-bit sums wrap
  // alike in any order).
  std::vector<std::array<std::int16_t, 3>> sums(static_cast<std::size_t>(nv), {0, 0, 0});
  std::vector<int> counts(static_cast<std::size_t>(nv), 0);
  for (int f = 0; f < nf; ++f) {
    for (int k = 0; k < corners_per_face; ++k) {
      const std::uint16_t corner = corner_at(f, k);
      if (corner % 6 != 0 || corner / 6 >= nv) continue;
      bool counted = false;
      for (int j = 0; j < k; ++j) counted = counted || corner_at(f, j) == corner;
      if (counted) continue;
      auto& sum = sums[corner / 6];
      for (int i = 0; i < 3; ++i)
        sum[static_cast<std::size_t>(i)] = add16(sum[static_cast<std::size_t>(i)], face_normals[f][i]);
      ++counts[corner / 6];
    }
  }
  for (int v = 0; v < nv; ++v) {
    const int count = std::max(counts[static_cast<std::size_t>(v)], 1);  // a vertex on no face gets the zero normal
    const auto& sum = sums[static_cast<std::size_t>(v)];
    std::uint8_t* normal = mesh.normals + times_six_table[v];
    // Signed division truncating toward zero, then an arithmetic shift: -127 alone
    // becomes -64 and +127 becomes 63, so components lie in -64..63.
    for (int i = 0; i < 3; ++i)
      store_word(normal + 2 * i, static_cast<std::int16_t>((sum[static_cast<std::size_t>(i)] / count) >> 1));
  }
}

}  // namespace quib
