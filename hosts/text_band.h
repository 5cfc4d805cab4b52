// One line of the text font, light grey on a translucent black band as wide as the
// text: what the window lays over its picture (the frame counter, a notice).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

// RGBA32 pixels (R, G, B, A in memory order), `width` columns of dots and
// TEXT_GLYPH_HEIGHT rows; the text is cut at the width. Returns the band's width in
// dots, at most `width`.
int draw_text_band(std::string_view line, int width, std::vector<std::uint32_t>& pixels);

}  // namespace pc
