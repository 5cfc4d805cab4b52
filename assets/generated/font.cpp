// Placeholder until the asset tools write this file.
#include "assets/assets.h"

namespace assets {
const std::uint8_t font[FONT_GLYPHS * GLYPH_BYTES] = {};
}
