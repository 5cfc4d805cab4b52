// Placeholder until the mesh code lands.
#include "render3d/meshes.h"

namespace quib {
void build_meshes() {}
}  // namespace quib
