// Table-driven mappings of whole frames: the zoom (a column and a row table that
// scale about a centre) and the wobble (the same on 4-pixel columns, plus a wave).
#pragma once

#include <cstdint>

namespace quib {

// Source column per screen column index 0..320, source row * 320 per index 0..201.
extern std::int16_t zoom_x_table[321];
extern std::uint16_t zoom_y_table[202];
// Per 4-pixel column: source column plus a vertical wave displacement * 320.
extern std::uint16_t wobble_col_table[80];
// Per row: source row * 320 plus a horizontal wave displacement.
extern std::uint16_t wobble_row_table[200];

// f is a signed zoom factor: one screen pixel moves the source by -f/128 pixels.
void build_zoom_tables(std::int16_t f);
// Start-up: the picture replaced by its zoomed view, read from its copy in back_buffer.
void zoom_picture();
// The same for factor f without the tables, pixel by pixel: what zoom_picture after
// build_zoom_tables(f) must equal.
void zoom_picture_plain(std::int16_t f);

// From the wobble variables of main_data and wave_table.
void build_wobble_tables();
// Source offset of 4-pixel group d (0..79) of screen row r (0..199).
inline std::uint16_t wobbled_offset(int r, int d) {
  return static_cast<std::uint16_t>(wobble_row_table[199 - r] + wobble_col_table[79 - d]);
}
// The same straight from main_data and wave_table, without the tables: what
// wobbled_offset after build_wobble_tables must equal.
std::uint16_t wobbled_offset_plain(int r, int d);

}  // namespace quib
