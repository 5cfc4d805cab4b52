// Rasterises capital letters into the program's 15 x 17 glyph cells: FreeType draws
// each outline eight times finer than the cell, every fine pixel inside a stroke is
// lit more the deeper it lies in the stroke, and each cell pixel is the average of
// its 8 x 8 fine pixels mapped onto the ink values 33..63 (32 is the background).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace fonttool {

inline constexpr int CELL_WIDTH = 15;
inline constexpr int CELL_HEIGHT = 17;
inline constexpr int GLYPH_BACKGROUND = 32;
inline constexpr int INK_BRIGHTEST = 63;

using Glyph = std::array<std::uint8_t, CELL_WIDTH * CELL_HEIGHT>;

struct FontStyle {
  std::string face_path;
  double cap_height = 14.0;  // cell rows from a capital's top to the baseline
  int baseline = 15;         // first cell row below the baseline
  double width_scale = 1.0;  // horizontal stretch of the outlines
  int max_width = 14;        // wider glyphs are narrowed to this many columns
  double edge_light = 0.5;   // brightness of ink at a stroke's edge (1 = its middle)
  double core_depth = 0.9;   // depth into a stroke, in cell pixels, of full brightness
  // Glyphs that must keep to the left part of the cell: first and last column.
  std::map<char, std::pair<int, int>> narrow;
  // Glyphs moved up (negative) or down by whole rows, for descenders that would not
  // fit below the baseline.
  std::map<char, int> shift;
};

class GlyphRaster {
 public:
  explicit GlyphRaster(const FontStyle& style);
  ~GlyphRaster();
  GlyphRaster(const GlyphRaster&) = delete;
  GlyphRaster& operator=(const GlyphRaster&) = delete;

  Glyph render(char c) const;

 private:
  FontStyle style_;
  void* library_ = nullptr;
  void* face_ = nullptr;
};

}  // namespace fonttool
