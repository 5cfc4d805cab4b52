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

// Writes one edge, walked from its upper to its lower corner, into side A or B
// (its rows on the screen; the steps are added modulo 2^32 and 2^16, so the rows
// above it are skipped in one step each).
void walk_edge(const Corner& from, const Corner& to);
// The pixels of a frame that are read after it is drawn, when not all of them are
// (a mosaic reads a few rows and columns): whole rows, and in them the columns.
// Spans filled only there give every pixel that is read the value a full fill
// gives it; the side tables are written as always.
struct SeenPixels {
  bool row[200];
  // Few enough columns are seen that the spans draw them one by one: column_list
  // holds them in increasing order, and first_listed[c] is the place in it of the
  // first one at or after column c (c = 0..320).
  bool few_columns;
  int column_count;
  std::int16_t column_list[320];
  std::int16_t first_listed[321];
};

// Fills rows top..bottom (0..199) of `destination` from side_tables and `texture`;
// with `seen`, only the pixels it holds.
void fill_spans(int top, int bottom, std::uint8_t* destination, const SeenPixels* seen = nullptr);

// Back-face test: true when the corners run counter-clockwise on the screen (y
// downwards), the only triangles drawn. Inline: the object tests each of its faces
// every frame.
inline bool faces_viewer(const Corner& p0, const Corner& p1, const Corner& p2) {
  // 16-bit differences, 32-bit products that wrap as the 386's do. c <= 0
  // (clockwise or collinear on the screen) is not drawn.
  const auto difference = [](int a, int b) { return static_cast<std::int32_t>(static_cast<std::int16_t>(a - b)); };
  const auto c = static_cast<std::uint32_t>(difference(p2.sy, p1.sy) * difference(p0.sx, p1.sx)) -
                 static_cast<std::uint32_t>(difference(p2.sx, p1.sx) * difference(p0.sy, p1.sy));
  return static_cast<std::int32_t>(c) > 0;
}
// Back-face test, the three edges in order, then the spans of the rows on screen.
void fill_triangle(const Corner& p0, const Corner& p1, const Corner& p2, std::uint8_t* destination);

// The 65536 / k of reciprocal_table for a length k >= 1. Lengths past the table's
// end (320) come from the same rule instead of a read beyond it (deliberate guard).
std::uint32_t reciprocal_of(std::uint32_t length);

// A polygon waiting to be drawn: its corners in edge order, whether it is drawn at
// all, and the screen rows it covers (within 0..199).
struct DrawnPolygon {
  Corner corners[4];
  int corner_count;
  bool shown;
  int top, bottom;
};
// Fills in top and bottom, and clears `shown` if the polygon lies wholly above or
// below the screen, where none of its edges writes anything.
void place_polygon(DrawnPolygon& polygon);
// How much of what a list of polygons draws its later polygons draw again: an
// object's faces turned toward the viewer hardly overlap, a landscape drawn from
// far to near covers about half of its pixels again.
enum class Overlap { little, much };
// Draws the shown polygons in order, each as fill_triangle or a quad fill draws it
// (edges in order, then spans). With much overlap the polygons are drawn from the
// last one back, each pixel once, to the same frame and side tables.
void draw_polygons(const DrawnPolygon* polygons, int count, std::uint8_t* destination, const SeenPixels* seen = nullptr,
                   Overlap overlap = Overlap::little);

}  // namespace quib
