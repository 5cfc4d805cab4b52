#include "render3d/meshes.h"

#include "assets/assets.h"
#include "core/tables.h"

namespace quib {

std::uint8_t mesh_data[MESH_DATA_BYTES];
std::uint8_t working_mesh[LANDSCAPE_BYTES];
MeshPointers mesh_pointers = {working_mesh + 4, working_mesh + 4, working_mesh + 4};

namespace {

constexpr std::size_t LANDSCAPE_VERTICES_AT = LANDSCAPE_OFFSET + 4;
constexpr std::size_t LANDSCAPE_QUADS_AT = LANDSCAPE_VERTICES_AT + 6 * LANDSCAPE_VERTICES;

static_assert(assets::OBJECT_MESH_BYTES == OBJECT_MESH_BYTES);
static_assert(assets::HEIGHT_MAP_BYTES == HEIGHT_MAP_BYTES);
static_assert(HEIGHT_MAP_OFFSET + HEIGHT_MAP_BYTES == LANDSCAPE_OFFSET);
static_assert(LANDSCAPE_QUADS_AT + 8 * LANDSCAPE_QUADS + 6 * LANDSCAPE_VERTICES == MESH_DATA_BYTES);

// mesh_data as the program carries it: the object, the height map and the landscape
// header (961, 900); the vertices, quads and normals after it are built at start-up.
void restore_mesh_data() {
  std::memcpy(mesh_data, assets::object_mesh, OBJECT_MESH_BYTES);
  std::memcpy(mesh_data + HEIGHT_MAP_OFFSET, assets::height_map, HEIGHT_MAP_BYTES);
  std::memset(mesh_data + LANDSCAPE_OFFSET, 0, LANDSCAPE_BYTES);
  store_word(landscape_grid(), LANDSCAPE_VERTICES);
  store_word(landscape_grid() + 2, LANDSCAPE_QUADS);
  std::memset(working_mesh, 0, sizeof working_mesh);
}

}  // namespace

MeshPointers mesh_layout(std::uint8_t* record, int corners_per_face) {
  MeshPointers p{};
  p.vertices = record + 4;
  p.faces = p.vertices + times_six_table[record_vertex_count(record)];
  const std::uint16_t nf = record_face_count(record);
  // 6 x nf for triangles by the table; 8 x nf for quads by a shift.
  p.normals = p.faces + (corners_per_face == 4 ? 8 * nf : times_six_table[nf]);
  return p;
}

void set_mesh_pointers(std::uint8_t* record, int corners_per_face) {
  mesh_pointers = mesh_layout(record, corners_per_face);
}

void build_landscape() {
  // Vertex 31 r + c: x and z run from 256 at row/column 0 down to -224 at 30 (0 falls
  // on 16), the height doubled and lowered by 122.
  std::uint8_t* vertex = mesh_data + LANDSCAPE_VERTICES_AT;
  for (int r = 0; r < GRID_SIZE; ++r)
    for (int c = 0; c < GRID_SIZE; ++c) {
      const int height = mesh_data[HEIGHT_MAP_OFFSET + static_cast<std::size_t>(GRID_SIZE * r + c)];
      store_word(vertex, static_cast<std::int16_t>((16 - c) * 16));
      store_word(vertex + 2, static_cast<std::int16_t>(2 * height - 122));
      store_word(vertex + 4, static_cast<std::int16_t>((16 - r) * 16));
      vertex += 6;
    }
  // Quad 30 r + c: the corner, the one in the next row, the one diagonally across,
  // the one in the next column; each stored as 6 x vertex index.
  std::uint8_t* quad = mesh_data + LANDSCAPE_QUADS_AT;
  for (int r = 0; r < GRID_SIZE - 1; ++r)
    for (int c = 0; c < GRID_SIZE - 1; ++c) {
      const int v = GRID_SIZE * r + c;
      const int corners[4] = {v, v + GRID_SIZE, v + GRID_SIZE + 1, v + 1};
      for (int corner : corners) {
        store_word(quad, static_cast<std::int16_t>(times_six_table[corner]));
        quad += 2;
      }
    }
}

void build_meshes() {
  restore_mesh_data();
  build_landscape();
  set_mesh_pointers(landscape_grid(), 4);
  compute_normals(landscape_grid(), 4);
  std::memcpy(working_mesh, mesh_data, OBJECT_MESH_BYTES);
  set_mesh_pointers(working_mesh, 3);
  compute_normals(working_mesh, 3);
}

void use_landscape_mesh() {
  std::memcpy(working_mesh, landscape_grid(), LANDSCAPE_BYTES);
  set_mesh_pointers(working_mesh, 4);
}

}  // namespace quib
