// Placeholder until the asset tools write this file.
#include "assets/assets.h"

namespace assets {
const std::uint8_t object_mesh[OBJECT_MESH_BYTES] = {};
}
