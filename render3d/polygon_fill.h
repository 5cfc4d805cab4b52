// The textured polygon filler shared by the object and the landscape: edges walked
// into per-row side tables, then spans filled from the texture.
#pragma once

#include <cstdint>

namespace quib {

// One corner of the polygon being drawn: screen position and texture coordinates
// (u the texture column, v twice the texture row).
struct Corner {
  std::int16_t sx, sy, u, v;
};

// Per screen row, an A side (edges running down the screen) and a B side (edges
// running up): x with 7 fraction bits (32-bit), u and v with 7 fraction bits (16-bit).
struct SideEntry {
  std::int32_t x;
  std::int16_t u, v;
};
struct SideRow {
  SideEntry a, b;
};
extern SideRow side_tables[200];  // never cleared: rows keep the last values written

// Writes one edge, walked from its upper to its lower corner, into side A or B.
void walk_edge(const Corner& from, const Corner& to);
// Fills rows top..bottom (0..199) of `destination` from side_tables and `texture`.
void fill_spans(int top, int bottom, std::uint8_t* destination);

// Back-face test (drawn only when the corners run counter-clockwise on the screen,
// y downwards), the three edges in order, then the spans of the rows on screen.
void fill_triangle(const Corner& p0, const Corner& p1, const Corner& p2, std::uint8_t* destination);

// The 65536 / k of reciprocal_table for a length k >= 1. Lengths past the table's
// end (320) come from the same rule instead of a read beyond it (deliberate guard).
std::uint32_t reciprocal_of(std::uint32_t length);

}  // namespace quib
