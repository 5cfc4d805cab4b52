// The reflection-mapped object: per-frame arrays, the depth sort and the renderer.
#pragma once

#include <cstdint>

#include "render3d/polygon_fill.h"

namespace quib {

inline constexpr int MAX_VERTICES = 1200;
inline constexpr int MAX_FACES = 1200;

struct ScreenPoint {
  std::int16_t sx, sy, depth;
};
struct NormalCoords {
  std::int16_t first, second;
};

extern ScreenPoint screen_points[MAX_VERTICES];
extern NormalCoords normal_coords[MAX_VERTICES];
// Each vertex as a corner of the polygons around it (screen position and texture
// coordinates): scratch, made afresh from the two arrays above before each drawing.
extern Corner vertex_corners[MAX_VERTICES];
extern std::int16_t depth_key[MAX_FACES];
extern std::uint16_t face_order[MAX_FACES];

// The faces of this frame that are drawn, in drawing order (shared by the object
// and the landscape, which never draw in the same frame).
extern DrawnPolygon drawn_polygons[MAX_FACES];

// Quicksort of face_order positions lo..hi by depth_key, largest first.
void sort_faces(int lo, int hi);

// Draws working_mesh into `destination` (a 320 x 200 frame), farthest face first.
void render_object(std::uint8_t* destination);

// The object's turn in scenes 2 and 3: x, y and z angles by 6, 2 and 4 per step,
// then the once-per-frame wrap.
void turn_object(std::uint16_t steps);

}  // namespace quib
