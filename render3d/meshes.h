// The two meshes: the object, stored ready-made, and the landscape, built from its
// height map at start-up; both with vertex normals computed at start-up.
#pragma once

namespace quib {

// Start-up step 11: the landscape grid, the object's working copy and the normals.
void build_meshes();

}  // namespace quib
