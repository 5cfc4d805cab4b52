// How large the object's drawn triangles get on the screen of scene 2, using the
// program's own integer rotation (2.14 fixed point) and depth-scaled projection.
#pragma once

#include "mesh/mesh_types.h"

namespace meshtool {

struct ScreenSizes {
  long rotations = 0;  // rotations tried
  int widest = 0;      // largest width in pixels of a drawn triangle
  int tallest = 0;     // largest height in rows of a drawn triangle
  long oversized = 0;  // drawn triangles of 190 or more pixels or rows
  long drawn = 0;      // drawn triangles over all rotations
};

// Every rotation with all three angles on a grid of angle_step (in the program's angle
// units, 1440 a turn), projected with depth constant 420, scale depth e and centre
// (cx, cy); only triangles that pass the back-face test and reach rows 0..199 count.
ScreenSizes screen_sizes(const Mesh& mesh, int angle_step, int e, int cx, int cy);

}  // namespace meshtool
