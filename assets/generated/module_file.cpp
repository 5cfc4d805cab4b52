// Placeholder until the asset tools write this file.
#include "assets/assets.h"

namespace assets {
const std::uint8_t module_file[MODULE_BYTES] = {};
}
