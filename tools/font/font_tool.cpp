// font_tool: rasterises the 30 glyphs (A..Z, full stop, comma, exclamation mark,
// blank) described in a text file and writes assets/generated/font.cpp with a
// preview sheet in the colours of scenes 2 to 5.
//
//   font_tool assets/src/font/font.txt assets/generated/font.cpp docs/font.png
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "artkit/generated_source.h"
#include "artkit/png_writer.h"
#include "artkit/source_text.h"
#include "assets/assets.h"
#include "font/glyph_raster.h"

namespace {

struct FontSource {
  fonttool::FontStyle style;
  std::string glyphs;
};

FontSource read_font_source(const std::string& path) {
  FontSource src;
  for (const artkit::SourceLine& line : artkit::read_source(path)) {
    const std::string& key = line.words[0];
    auto num = [&](std::size_t i) { return artkit::number_at(path, line, i); };
    if (key == "face" && line.words.size() == 2) {
      src.style.face_path = line.words[1];
    } else if (key == "cap_height") {
      src.style.cap_height = num(1);
    } else if (key == "baseline") {
      src.style.baseline = static_cast<int>(num(1));
    } else if (key == "width_scale") {
      src.style.width_scale = num(1);
    } else if (key == "max_width") {
      src.style.max_width = static_cast<int>(num(1));
    } else if (key == "edge_light") {
      src.style.edge_light = num(1);
    } else if (key == "core_depth") {
      src.style.core_depth = num(1);
    } else if (key == "narrow" && line.words.size() == 4 && line.words[1].size() == 1) {
      src.style.narrow[line.words[1][0]] = {static_cast<int>(num(2)), static_cast<int>(num(3))};
    } else if (key == "shift" && line.words.size() == 3 && line.words[1].size() == 1) {
      src.style.shift[line.words[1][0]] = static_cast<int>(num(2));
    } else if (key == "glyphs" && line.words.size() == 2) {
      src.glyphs = line.words[1];
    } else {
      throw std::runtime_error(path + ":" + std::to_string(line.number) + ": unknown statement '" + key + "'");
    }
  }
  return src;
}

// The screen pixels of one caption line as the opaque writer draws it: glyphs 30
// pixels apart, 15 after I, J and L, spaces left as they are.
void draw_line(std::vector<std::uint8_t>& image, int image_width, int x, int y, const std::string& text,
               const std::vector<std::uint8_t>& font) {
  int cursor = x - 30;
  for (char c : text) {
    cursor += 30;
    if (c == ' ') {
      continue;
    }
    const int g = c >= 'A' ? c - 'A' : c == '.' ? 26 : c == ',' ? 27 : 28;
    for (int row = 0; row < 18; ++row) {
      for (int col = 0; col < 30; ++col) {
        const std::uint8_t v = row < 17 ? font[static_cast<std::size_t>(g * 255 + row * 15 + col / 2)] : 32;
        image[static_cast<std::size_t>((y + row) * image_width + cursor + col)] = v;
      }
    }
    if (c == 'I' || c == 'J' || c == 'L') {
      cursor -= 15;
    }
  }
}

// All glyphs side by side on a sheet, each font pixel two screen pixels wide as the
// writers draw it, then two sample lines set with the writer's spacing; the whole
// sheet enlarged 3 x 4 (mode 13h pixels are taller than wide).
void write_sheet(const std::string& path, const std::vector<std::uint8_t>& font, int glyphs) {
  const int per_row = 10;
  const int rows = (glyphs + per_row - 1) / per_row;
  const int cell_w = 30 + 4;
  const int cell_h = 18 + 4;
  const int width = per_row * cell_w;
  const int height = rows * cell_h + 2 * cell_h + 4;
  std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width * height), 0);
  for (int g = 0; g < glyphs; ++g) {
    const int ox = (g % per_row) * cell_w + 2;
    const int oy = (g / per_row) * cell_h + 2;
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 30; ++x) {
        // Row 17 is the background row that the opaque writer adds below the glyph.
        const std::uint8_t v = y < 17 ? font[static_cast<std::size_t>(g * 255 + y * 15 + x / 2)] : 32;
        sheet[static_cast<std::size_t>((oy + y) * width + ox + x)] = v;
      }
    }
  }
  draw_line(sheet, width, 2, rows * cell_h + 6, "JILL, LIGHT", font);
  draw_line(sheet, width, 2, rows * cell_h + 6 + cell_h, "THANK YOU!", font);
  artkit::write_png(path, width * 3, height * 4, artkit::indexed_to_rgb(sheet, width, height, 3, 4));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: font_tool <font.txt> <font.cpp> <sheet.png>\n");
    return 2;
  }
  try {
    const FontSource src = read_font_source(argv[1]);
    if (src.glyphs.size() + 1 != assets::FONT_GLYPHS) {
      throw std::runtime_error("the glyph list must hold 29 characters (the blank comes last)");
    }
    const fonttool::GlyphRaster raster(src.style);
    std::vector<std::uint8_t> bytes;
    for (char c : src.glyphs + " ") {
      const fonttool::Glyph g = raster.render(c);
      bytes.insert(bytes.end(), g.begin(), g.end());
    }
    artkit::GeneratedArray out;
    out.tool = "tools/font (font_tool)";
    out.source = "assets/src/font/font.txt, with DejaVu Sans Bold (licence: assets/src/font/LICENSE-DejaVu)";
    out.notes = {"The font: 30 glyphs (A..Z . , ! blank) of 17 rows x 15 bytes; 32 is the cell",
                 "background, 33..63 the ink, brighter toward the middle of a stroke."};
    out.declaration = "const std::uint8_t font[FONT_GLYPHS * GLYPH_BYTES]";
    out.bytes = bytes;
    out.bytes_per_line = 15;
    artkit::write_generated_array(argv[2], out);
    write_sheet(argv[3], bytes, static_cast<int>(assets::FONT_GLYPHS));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "font_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
