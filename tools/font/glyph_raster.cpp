#include "font/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace fonttool {
namespace {

constexpr int FINE = 8;  // fine pixels per cell pixel, each way

FT_Library lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face face(void* p) { return static_cast<FT_Face>(p); }

// A coverage image of one glyph at FINE times the cell resolution, with its ink box.
struct Fine {
  int width = 0;
  int height = 0;
  int left = 0;  // fine columns from the pen position to the bitmap
  int top = 0;   // fine rows from the bitmap's top to the baseline
  std::vector<std::uint8_t> coverage;
};

Fine load(FT_Face f, char c, double x_scale) {
  FT_Matrix stretch;
  stretch.xx = static_cast<FT_Fixed>(std::lround(x_scale * 65536.0));
  stretch.xy = 0;
  stretch.yx = 0;
  stretch.yy = 0x10000;
  FT_Set_Transform(f, &stretch, nullptr);
  if (FT_Load_Char(f, static_cast<FT_ULong>(static_cast<unsigned char>(c)), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
    throw std::runtime_error(std::string("FreeType cannot draw '") + c + "'");
  }
  const FT_Bitmap& b = f->glyph->bitmap;
  Fine fine;
  fine.width = static_cast<int>(b.width);
  fine.height = static_cast<int>(b.rows);
  fine.left = f->glyph->bitmap_left;
  fine.top = f->glyph->bitmap_top;
  fine.coverage.resize(static_cast<std::size_t>(fine.width * fine.height));
  for (int y = 0; y < fine.height; ++y) {
    for (int x = 0; x < fine.width; ++x) {
      fine.coverage[static_cast<std::size_t>(y * fine.width + x)] = b.buffer[y * b.pitch + x];
    }
  }
  return fine;
}

// Chamfer distance (3-4 weights, in thirds of a fine pixel) of each inked fine pixel
// from the nearest uninked one: how deep it lies inside its stroke.
std::vector<int> stroke_depth(const std::vector<std::uint8_t>& ink, int w, int h) {
  const int far = 1 << 20;
  std::vector<int> d(ink.size());
  for (std::size_t i = 0; i < ink.size(); ++i) {
    d[i] = ink[i] >= 128 ? far : 0;
  }
  auto at = [&](int x, int y) {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : d[static_cast<std::size_t>(y * w + x)];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int& v = d[static_cast<std::size_t>(y * w + x)];
      v = std::min({v, at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4, at(x + 1, y - 1) + 4});
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    for (int x = w - 1; x >= 0; --x) {
      int& v = d[static_cast<std::size_t>(y * w + x)];
      v = std::min({v, at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4, at(x - 1, y + 1) + 4});
    }
  }
  return d;
}

}  // namespace

GlyphRaster::GlyphRaster(const FontStyle& style) : style_(style) {
  FT_Library l = nullptr;
  if (FT_Init_FreeType(&l) != 0) {
    throw std::runtime_error("FreeType does not start");
  }
  library_ = l;
  FT_Face f = nullptr;
  if (FT_New_Face(l, style.face_path.c_str(), 0, &f) != 0) {
    FT_Done_FreeType(l);
    throw std::runtime_error("cannot open the font " + style.face_path);
  }
  face_ = f;
  // Size the em so that a capital H is cap_height cell rows tall at FINE resolution.
  FT_Set_Pixel_Sizes(f, 0, 1000);
  const Fine h = load(f, 'H', 1.0);
  const double em = 1000.0 * style.cap_height * FINE / h.top;
  FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(em * 64.0)), 72, 72);
}

GlyphRaster::~GlyphRaster() {
  FT_Done_Face(face(face_));
  FT_Done_FreeType(lib(library_));
}

Glyph GlyphRaster::render(char c) const {
  Glyph glyph;
  glyph.fill(GLYPH_BACKGROUND);
  if (c == ' ') {
    return glyph;
  }
  int first = 0;
  int last = CELL_WIDTH - 1;
  const auto narrow = style_.narrow.find(c);
  if (narrow != style_.narrow.end()) {
    first = narrow->second.first;
    last = narrow->second.second;
  }
  const int room = std::min(style_.max_width, last - first + 1) * FINE;
  double x_scale = style_.width_scale;
  Fine fine = load(face(face_), c, x_scale);
  if (fine.width > room) {
    x_scale *= static_cast<double>(room) / fine.width;
    fine = load(face(face_), c, x_scale);
  }
  // Lay the fine image into a fine cell: baseline at its row, centred between the
  // allowed columns (narrow glyphs keep to the left part), both on whole cell pixels
  // so that the same letter always falls on the grid the same way.
  const int cw = CELL_WIDTH * FINE;
  const int ch = CELL_HEIGHT * FINE;
  std::vector<std::uint8_t> cell(static_cast<std::size_t>(cw * ch), 0);
  const int span = (last - first + 1) * FINE;
  const int x0 = first * FINE + ((span - fine.width) / 2 / FINE) * FINE;
  const auto shift = style_.shift.find(c);
  const int y0 = (style_.baseline + (shift == style_.shift.end() ? 0 : shift->second)) * FINE - fine.top;
  for (int y = 0; y < fine.height; ++y) {
    for (int x = 0; x < fine.width; ++x) {
      const int cx = x0 + x;
      const int cy = y0 + y;
      if (cx < 0 || cy < 0 || cx >= cw || cy >= ch) {
        if (fine.coverage[static_cast<std::size_t>(y * fine.width + x)] != 0) {
          throw std::runtime_error(std::string("'") + c + "' does not fit the cell (fine row " + std::to_string(cy) +
                                   ", column " + std::to_string(cx) + ")");
        }
        continue;
      }
      cell[static_cast<std::size_t>(cy * cw + cx)] = fine.coverage[static_cast<std::size_t>(y * fine.width + x)];
    }
  }
  const std::vector<int> depth = stroke_depth(cell, cw, ch);
  const double core = style_.core_depth * FINE * 3.0;  // in chamfer thirds
  for (int gy = 0; gy < CELL_HEIGHT; ++gy) {
    for (int gx = 0; gx < CELL_WIDTH; ++gx) {
      double light = 0.0;
      for (int y = gy * FINE; y < (gy + 1) * FINE; ++y) {
        for (int x = gx * FINE; x < (gx + 1) * FINE; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * cw + x);
          const double inside = std::min(1.0, depth[i] / core);
          light += cell[i] / 255.0 * (style_.edge_light + (1.0 - style_.edge_light) * inside);
        }
      }
      light /= FINE * FINE;
      const int value = GLYPH_BACKGROUND + static_cast<int>(std::lround(light * (INK_BRIGHTEST - GLYPH_BACKGROUND)));
      glyph[static_cast<std::size_t>(gy * CELL_WIDTH + gx)] =
          static_cast<std::uint8_t>(std::clamp(value, GLYPH_BACKGROUND, INK_BRIGHTEST));
    }
  }
  return glyph;
}

}  // namespace fonttool
