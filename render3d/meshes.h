// The two meshes: the object, stored ready-made, and the landscape, built from its
// height map at start-up; both with vertex normals computed at start-up.
//
// A mesh record is a run of 16-bit little-endian words: vertex count, face count,
// the vertices (x, y, z), the faces (3 or 4 corners, each stored as 6 x vertex
// index: the byte offset of the vertex's 6-byte record, so one value addresses the
// vertex, its normal and its per-frame results), then the vertex normals (x, y, z).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quib {

// ---- mesh_data: the object as stored, the height map, and the landscape built from it
inline constexpr std::size_t OBJECT_MESH_BYTES = 6082;  // 4 + 6 x 343 + 6 x 670
inline constexpr std::size_t HEIGHT_MAP_OFFSET = 6082;
inline constexpr std::size_t HEIGHT_MAP_BYTES = 961;   // 31 x 31 heights, 0..95
inline constexpr std::size_t LANDSCAPE_OFFSET = 7043;  // landscape_grid, header first
inline constexpr std::size_t LANDSCAPE_BYTES = 18736;  // 4 + 6 x 961 + 8 x 900 + 6 x 961
inline constexpr std::size_t MESH_DATA_BYTES = LANDSCAPE_OFFSET + LANDSCAPE_BYTES;

inline constexpr int GRID_SIZE = 31;                              // grid points per side
inline constexpr int LANDSCAPE_VERTICES = GRID_SIZE * GRID_SIZE;  // 961
inline constexpr int LANDSCAPE_QUADS = 30 * 30;                   // 900
// The landscape needs 900; room for 1200 so that any object the renderer can draw
// (up to 1200 faces) fits too.
inline constexpr int MAX_FACE_NORMALS = 1200;
inline constexpr int MAX_MESH_VERTICES = 1200;  // the reach of times_six_table

extern std::uint8_t mesh_data[MESH_DATA_BYTES];
// The mesh the renderers draw: the object from start-up, the landscape from scene 4.
// The landscape record fills it exactly.
extern std::uint8_t working_mesh[LANDSCAPE_BYTES];

// Start of the vertices, faces and vertex normals of the mesh in use.
struct MeshPointers {
  std::uint8_t* vertices;
  std::uint8_t* faces;
  std::uint8_t* normals;
};
extern MeshPointers mesh_pointers;

// Start-up scratch: one face normal (x, y, z) per face, first the landscape's, then
// the object's. Nothing reads it after start-up.
extern std::int16_t face_normals[MAX_FACE_NORMALS][3];

struct MeshVector {
  std::int16_t x, y, z;
};

// ---- Word access into a record (little-endian words at any byte offset) ----
inline std::int16_t load_word(const std::uint8_t* p) {
  std::int16_t w;
  std::memcpy(&w, p, 2);
  return w;  // little-endian host
}
inline void store_word(std::uint8_t* p, std::int16_t w) { std::memcpy(p, &w, 2); }
inline MeshVector load_vector(const std::uint8_t* p) { return {load_word(p), load_word(p + 2), load_word(p + 4)}; }

inline std::uint8_t* landscape_grid() { return mesh_data + LANDSCAPE_OFFSET; }
inline std::uint16_t record_vertex_count(const std::uint8_t* record) {
  return static_cast<std::uint16_t>(load_word(record));
}
inline std::uint16_t record_face_count(const std::uint8_t* record) {
  return static_cast<std::uint16_t>(load_word(record + 2));
}

// The layout of a record whose header is in place: vertices at + 4, faces after
// 6 x nv bytes, normals after 6 x nf (triangles) or 8 x nf (quads) bytes.
MeshPointers mesh_layout(std::uint8_t* record, int corners_per_face);
void set_mesh_pointers(std::uint8_t* record, int corners_per_face);

// ---- The mesh in use, through mesh_pointers ----
inline std::uint16_t mesh_vertex_count() { return record_vertex_count(mesh_pointers.vertices - 4); }
inline std::uint16_t mesh_face_count() { return record_face_count(mesh_pointers.vertices - 4); }
// By corner value (6 x vertex index).
inline MeshVector mesh_vertex(std::uint16_t corner) { return load_vector(mesh_pointers.vertices + corner); }
inline MeshVector mesh_normal(std::uint16_t corner) { return load_vector(mesh_pointers.normals + corner); }
// Corner k of face f, as stored (6 x vertex index).
inline std::uint16_t face_corner(int face, int k, int corners_per_face) {
  return static_cast<std::uint16_t>(load_word(mesh_pointers.faces + 2 * (face * corners_per_face + k)));
}

// ---- Start-up ----
// Landscape vertices and quads from the height map.
void build_landscape();
// Vertex normals of a record whose vertices and faces are in place.
void compute_normals(std::uint8_t* record, int corners_per_face);
// The face normal (P0 - P1) x (P0 - P2) in 16-bit words (a quad's fourth corner is
// not used).
MeshVector face_normal(MeshVector p0, MeshVector p1, MeshVector p2);
// Square root rounded down, bit by bit; 0 for n of 2^31 or more (see the .cpp).
std::uint32_t int_sqrt(std::uint32_t n);
// A face normal brought to length 127 or less; a zero normal stays zero.
MeshVector normalise_127(MeshVector n);

// At start-up, after the tables: mesh_data back to its stored content, the landscape grid and its
// normals, the object copied into working_mesh with its normals; the pointers stay
// on the object.
void build_meshes();

// Scene 4's start: the whole landscape_grid (with its normals) over working_mesh,
// and mesh_pointers on it. The object is gone from then on.
void use_landscape_mesh();

}  // namespace quib
