// A ball: any number of points spread evenly over a sphere (a Fibonacci spiral),
// joined by their convex hull into a closed triangle mesh of 2 n - 4 triangles.
#pragma once

#include "mesh/mesh_types.h"

namespace meshtool {

struct BallShape {
  std::array<double, 3> centre{};
  double radius = 0.0;
  int points = 0;
};

Mesh make_ball(const BallShape& shape);

}  // namespace meshtool
