#include "render3d/landscape.h"

#include "core/frame_buffers.h"
#include "core/word16.h"
#include "render3d/meshes.h"
#include "render3d/object_renderer.h"
#include "render3d/polygon_fill.h"
#include "render3d/rotation.h"

namespace quib {

namespace {

constexpr int QUAD_CORNERS = 4;
constexpr std::int16_t NORMAL_TURN_X = 720;  // 180 degrees: the normals are seen from above
constexpr int VERTEX_RECORD_BYTES = 6;       // a corner is 6 x vertex index

// Vertices and quads of the mesh in use. A deliberate guard: the per-frame arrays
// hold 1200 entries; a header asking for more is cut to that (the landscape's 961
// and 900 never are).
int vertex_count() {
  const int n = mesh_vertex_count();
  return n < MAX_VERTICES ? n : MAX_VERTICES;
}
int quad_count() {
  const int n = mesh_face_count();
  return n < MAX_FACES ? n : MAX_FACES;
}

int vertex_of(std::uint16_t corner) { return corner / VERTEX_RECORD_BYTES; }

}  // namespace

void project_landscape(std::int16_t ax, std::int16_t ay, std::int16_t az, std::int16_t d, std::int16_t e,
                       std::uint16_t h, std::int16_t centre_x, std::int16_t centre_y) {
  build_rotation(ax, ay, az);
  const int n = vertex_count();
  // Positive: each caller's e lies well below its d (140 in scene 4, 470 in scene 5).
  const std::int16_t q = sub16(d, e);
  const auto lift = static_cast<std::int16_t>(h >> 3);  // 0..31 rows, before scaling
  const ExactDivisor divide_by_q(q > 0 ? q : 1);
  // 32-bit products (at most 2^30 in size), signed division truncating toward zero.
  const auto project_chunk = [=](const PointColumns& r, int count, PointColumns& s, const auto& divide) {
    for (int k = 0; k < count; ++k) {
      // The bob moves the relief toward the viewer. The scale (d - depth) / q is
      // linear: a vertex deeper than d is drawn mirrored through the centre
      // (intended; with d = 20 in scene 4 the lowest parts of the relief do this
      // while h is small).
      const std::int16_t depth = sub16(r.z[k], static_cast<std::int16_t>(h));
      const std::int16_t scale = sub16(d, depth);
      s.x[k] = add16(static_cast<std::int16_t>(divide(static_cast<std::int32_t>(r.x[k]) * scale)), centre_x);
      s.y[k] =
          add16(static_cast<std::int16_t>(divide(static_cast<std::int32_t>(add16(r.y[k], lift)) * scale)), centre_y);
      s.z[k] = depth;
    }
  };
  for_column_chunks(0, n - 1, [=](int chunk, int count) {
    PointColumns points, r, s;
    load_columns(mesh_pointers.vertices, chunk, count, points);
    rotate_columns(points, count, r);
    if (q > 0)
      project_chunk(r, count, s, [&divide_by_q](std::int32_t p) { return divide_by_q.divide(p); });
    else
      project_chunk(r, count, s, [q](std::int32_t p) { return p / q; });
    for (int k = 0; k < count; ++k) screen_points[chunk + k] = {s.x[k], s.y[k], s.z[k]};
  });
}

void prepare_landscape_quads(std::int16_t map_angle) {
  build_rotation(NORMAL_TURN_X, map_angle, 0);
  for_column_chunks(0, vertex_count() - 1, [](int chunk, int count) {
    PointColumns normals, r;
    load_columns(mesh_pointers.normals, chunk, count, normals);
    rotate_columns(normals, count, r);
    // The opposite order to the object's: nu (along the screen's y axis) first.
    for (int k = 0; k < count; ++k) normal_coords[chunk + k] = {r.y[k], r.x[k]};
  });
  const int quads = quad_count();
  for (int f = 0; f < quads; ++f) {
    face_order[f] = static_cast<std::uint16_t>(f);
    int key = 0;
    for (int k = 0; k < QUAD_CORNERS; ++k) key += screen_points[vertex_of(face_corner(f, k, QUAD_CORNERS))].depth;
    depth_key[f] = static_cast<std::int16_t>(key);  // the sum wraps at 16 bits
  }
  if (quads > 0) sort_faces(0, quads - 1);  // largest key, the farthest quad, first
}

namespace {

// Each vertex as a corner of the quads around it: u is the texture column, v twice
// the row. The normal's component along the screen's y axis picks the column, the
// one along x the row.
void place_vertex_corners() {
  const int n = vertex_count();
  for (int v = 0; v < n; ++v) {
    const ScreenPoint& s = screen_points[v];
    const NormalCoords& t = normal_coords[v];
    vertex_corners[v] = {s.sx, s.sy, add16(t.first, 64), add16(2 * t.second, 128)};
  }
}

// A quad as drawn. No back-face test: every quad is filled, whatever its winding
// on the screen.
DrawnPolygon quad_polygon(int quad) {
  DrawnPolygon p{};
  p.corner_count = QUAD_CORNERS;
  p.shown = true;
  for (int k = 0; k < QUAD_CORNERS; ++k) p.corners[k] = vertex_corners[vertex_of(face_corner(quad, k, QUAD_CORNERS))];
  place_polygon(p);
  return p;
}

}  // namespace

void draw_landscape_quads(const SeenPixels* seen) {
  place_vertex_corners();
  const int quads = quad_count();
  for (int position = 0; position < quads; ++position) drawn_polygons[position] = quad_polygon(face_order[position]);
  draw_polygons(drawn_polygons, quads, back_buffer, seen, Overlap::much);
}

void fill_landscape_quad(int quad) {
  place_vertex_corners();
  const DrawnPolygon p = quad_polygon(quad);
  draw_polygons(&p, 1, back_buffer);
}

}  // namespace quib
