// The landscape of scenes 4 and 5: the 31 x 31 height field in working_mesh, drawn
// as 900 reflection-mapped quads into back_buffer, farthest first.
//
// One landscape frame is always these three operations, in this order; the scene
// draws its background between the second and the third:
//   project_landscape        rotate and project every vertex (screen_points)
//   prepare_landscape_quads  rotate every vertex normal (normal_coords), one depth
//                            key per quad, sort the quads (face_order)
//   draw_landscape_quads     fill every quad of face_order into back_buffer
//
// The rotation, the sort and the textured filler are the object renderer's; there is
// no back-face test and no depth buffer.
#pragma once

#include <cstdint>

#include "render3d/polygon_fill.h"

namespace quib {

// Every vertex of the mesh in use through the rotation (ax, ay, az), then the linear
// projection with depth constant d and scale depth e. The bob height h moves the
// relief toward the viewer (depth = Z - h) and down the screen (Y + h / 8 before
// scaling).
void project_landscape(std::int16_t ax, std::int16_t ay, std::int16_t az, std::int16_t d, std::int16_t e,
                       std::uint16_t h, std::int16_t centre_x, std::int16_t centre_y);

// The normals under the rotation (720, map_angle, 0), stored as nu (the second
// matrix row) first and nv (the first row) second; the depth keys; the sort.
void prepare_landscape_quads(std::int16_t map_angle);

// Every quad of face_order, first to last, each as fill_landscape_quad draws it
// (see draw_polygons); with `seen`, the spans only where it says the frame is read.
void draw_landscape_quads(const SeenPixels* seen = nullptr);

// One quad into back_buffer: its four edges into the side tables, then the spans.
void fill_landscape_quad(int quad);

}  // namespace quib
