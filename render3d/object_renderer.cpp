#include "render3d/object_renderer.h"

#include <algorithm>

#include "core/main_data.h"
#include "core/word16.h"
#include "render3d/meshes.h"
#include "render3d/polygon_fill.h"
#include "render3d/rotation.h"

namespace quib {

ScreenPoint screen_points[MAX_VERTICES];
NormalCoords normal_coords[MAX_VERTICES];
Corner vertex_corners[MAX_VERTICES];
std::int16_t depth_key[MAX_FACES];
std::uint16_t face_order[MAX_FACES];
DrawnPolygon drawn_polygons[MAX_FACES];

namespace {

// Depth at which the object's projection scale is 0.
constexpr std::int16_t OBJECT_D = 420;

// A corner value is 6 x vertex index: the byte offset of the vertex's 6-byte record,
// and so, divided by 6, the index of its per-frame results.
int vertex_of(std::uint16_t corner) { return corner / 6; }

Corner corner_of(std::uint16_t corner) { return vertex_corners[vertex_of(corner)]; }

}  // namespace

void render_object(std::uint8_t* destination) {
  const MainData& m = main_data;
  // Deliberate guard: the per-frame arrays hold 1200 vertices and faces.
  const int nv = std::min<int>(mesh_vertex_count(), MAX_VERTICES);
  const int nf = std::min<int>(mesh_face_count(), MAX_FACES);

  build_rotation(m.object_angle_x, m.object_angle_y, m.object_angle_z);
  const Projection project(OBJECT_D, m.scale_depth, m.centre_x, m.centre_y);
  for_column_chunks(0, nv - 1, [&](int chunk, int count) {
    PointColumns points, turned, projected, normals;
    load_columns(mesh_pointers.vertices, chunk, count, points);
    rotate_columns(points, count, turned);
    project.project_columns(turned, count, projected);
    // The normals by the same matrix; only X and Y are used (Z would only say
    // which way a normal faces, which the back-face test already knows).
    load_columns(mesh_pointers.normals, chunk, count, points);
    rotate_columns(points, count, normals);
    for (int k = 0; k < count; ++k) {
      const int i = chunk + k;
      screen_points[i] = {projected.x[k], projected.y[k], projected.z[k]};
      normal_coords[i] = {normals.x[k], normals.y[k]};
      // Texture coordinates from the rotated normal: u = X + 64 is the column, v =
      // Y + 128 is twice the row, so the object reflects the middle half of the
      // texture's height.
      vertex_corners[i] = {projected.x[k], projected.y[k], static_cast<std::int16_t>(normals.x[k] + 64),
                           static_cast<std::int16_t>(normals.y[k] + 128)};
    }
  });
  for (int f = 0; f < nf; ++f) {
    face_order[f] = static_cast<std::uint16_t>(f);
    // The sum of three depths, wrapping at 16 bits.
    std::int32_t key = 0;
    for (int k = 0; k < 3; ++k) key += screen_points[vertex_of(face_corner(f, k, 3))].depth;
    depth_key[f] = static_cast<std::int16_t>(key);
  }
  if (nf > 0) sort_faces(0, nf - 1);
  // Farthest first, as fill_triangle would draw them one by one.
  for (int position = 0; position < nf; ++position) {
    const int f = face_order[position];
    DrawnPolygon& p = drawn_polygons[position];
    const Corner c0 = corner_of(face_corner(f, 0, 3));
    const Corner c1 = corner_of(face_corner(f, 1, 3));
    const Corner c2 = corner_of(face_corner(f, 2, 3));
    // Nothing else of a face turned away is ever read.
    p.shown = faces_viewer(c0, c1, c2);
    if (!p.shown) continue;
    p.corners[0] = c0;
    p.corners[1] = c1;
    p.corners[2] = c2;
    p.corner_count = 3;
    place_polygon(p);
  }
  draw_polygons(drawn_polygons, nf, destination);
}

void turn_object(std::uint16_t steps) {
  MainData& m = main_data;
  const auto advance = [steps](std::int16_t angle, int per_step) { return wrap_angle(add16(angle, per_step * steps)); };
  m.object_angle_x = advance(m.object_angle_x, 6);
  m.object_angle_y = advance(m.object_angle_y, 2);
  m.object_angle_z = advance(m.object_angle_z, 4);
}

}  // namespace quib
