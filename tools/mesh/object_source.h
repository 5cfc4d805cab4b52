// Reads the object's description (assets/src/mesh/object.txt): its rings and balls.
#pragma once

#include <string>
#include <vector>

#include "mesh/ball_mesh.h"
#include "mesh/ring_mesh.h"

namespace meshtool {

struct ObjectSource {
  std::vector<RingShape> rings;
  std::vector<BallShape> balls;
};

ObjectSource read_object_source(const std::string& path);

}  // namespace meshtool
