// A ring: a tube of circular cross-section around an ellipse, as a closed torus-like
// triangle mesh of segments_along x segments_around vertices.
#pragma once

#include "mesh/mesh_types.h"

namespace meshtool {

struct RingShape {
  int long_axis = 0;   // 0, 1, 2 for x, y, z: the axis of the semi-axis a
  int short_axis = 1;  // the axis of the semi-axis b
  double a = 0.0;      // semi-axes of the centre line
  double b = 0.0;
  double tube = 0.0;        // tube radius
  int segments_along = 0;   // vertices along the centre line (spaced by arc length)
  int segments_around = 0;  // vertices around the tube
};

Mesh make_ring(const RingShape& shape);

// The point of the centre line nearest to p (by dense sampling), for checks.
double distance_to_centre_line(const RingShape& shape, const std::array<double, 3>& p);

}  // namespace meshtool
