// The text-mode font: 8 x 16 dots a character, printable ASCII, drawn for quib in
// the style of the VGA's own (two-dot strokes, a blank column at the right). Other
// codes are blank.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int TEXT_GLYPH_WIDTH = 8;
inline constexpr int TEXT_GLYPH_HEIGHT = 16;

// One row a byte, top row first; bit 7 is the leftmost dot.
using TextGlyph = std::array<std::uint8_t, TEXT_GLYPH_HEIGHT>;

const TextGlyph& text_glyph(unsigned char code);

}  // namespace pc
