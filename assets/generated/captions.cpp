// Placeholder until the asset tools write this file.
#include "assets/assets.h"

namespace assets {
const char caption_table[CAPTION_TABLE_BYTES] = {};
}
