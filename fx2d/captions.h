// The anti-aliased capital font, its three glyph writers and the caption cells.
//
// A glyph is 17 rows of 15 intensity bytes (palette indices 32..63) drawn at twice
// its width: every font byte becomes two equal screen pixels, one 16-bit store.
// draw_caption places the glyphs of one cell with a cursor and wraps long lines.
#pragma once

#include <cstdint>

#include "assets/assets.h"

namespace quib {

inline constexpr std::uint8_t GLYPH_BACKGROUND = 32;  // the cell around the letter
inline constexpr int NARROW_GLYPHS[3] = {8, 9, 11};   // I, J, L: the cursor steps back 15
inline constexpr int BLANK_GLYPH = 29;                // all background; a space in draw_glyph_large

// Frame offsets (y * 320 + x) at which a caption line is anchored; the first glyph
// of the line lands at the anchor + 30. Offsets are linear: a glyph near the right
// border runs on at the left border one row lower.
inline constexpr int CAPTION_POSITION_COUNT = 16;
extern const std::uint16_t caption_positions[CAPTION_POSITION_COUNT];

// The four caption groups: fixed-width cells back to back in assets::caption_table.
inline constexpr int CAPTION_CELL_WIDTH = 9;                                 // groups 1 to 3
inline constexpr int GREETING_CELL_WIDTH = 11;                               // group 4
inline constexpr const char* scene1_captions = assets::caption_table + 0;    // 8 cells
inline constexpr const char* scene2_captions = assets::caption_table + 72;   // 7 cells
inline constexpr const char* scene3_captions = assets::caption_table + 135;  // 8 cells
inline constexpr const char* scene5_captions = assets::caption_table + 207;  // 17 cells of 11

// A glyph writer draws one character at caption_line_base + caption_cursor into a
// 64 KB frame, and after a narrow glyph moves caption_cursor back by 15.
using glyph_writer = void (*)(char character, std::uint8_t* frame);

// Opaque: the 30 x 17 glyph and an 18th row of GLYPH_BACKGROUND. A space draws nothing.
void draw_glyph(char character, std::uint8_t* frame);
// The same cell, each pixel averaged with the frame (rounded down). A space draws nothing.
void blend_glyph(char character, std::uint8_t* frame);
// Opaque at double height (30 x 34, no background row). A space draws the blank glyph.
void draw_glyph_large(char character, std::uint8_t* frame);

// One cell of `count` characters, anchored at `anchor`: ten glyphs to a line, the
// eleventh 34 rows lower and 18 pixels further right than the first.
void draw_caption(const char* text, int count, std::uint16_t anchor, glyph_writer writer, std::uint8_t* frame);

}  // namespace quib
