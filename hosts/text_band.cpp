/*
 * Draws one line of text into a pixel buffer that it sizes and clears itself.
 */
#include "hosts/text_band.h"

#include <algorithm>

#include "hosts/text_font.h"

namespace pc {

int draw_text_band(std::string_view line, int width, std::vector<std::uint32_t>& pixels) {
  // Whole glyphs only: a width of 100 has room for 12, and the 4 dots left over stay fully
  // transparent.
  const int columns = std::min(static_cast<int>(line.size()), width / TEXT_GLYPH_WIDTH);
  pixels.assign(static_cast<std::size_t>(width * TEXT_GLYPH_HEIGHT), 0);
  for (int y = 0; y < TEXT_GLYPH_HEIGHT; ++y) {
    for (int c = 0; c < columns; ++c) {
      const TextGlyph& glyph = text_glyph(static_cast<unsigned char>(line[static_cast<std::size_t>(c)]));
      for (int x = 0; x < TEXT_GLYPH_WIDTH; ++x) {
        const bool ink = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
        // Written as bytes, so that the memory order holds on a machine of either endianness.
        auto* p =
            reinterpret_cast<std::uint8_t*>(&pixels[static_cast<std::size_t>(y * width + c * TEXT_GLYPH_WIDTH + x)]);
        p[0] = p[1] = p[2] = ink ? 0xEE : 0x00;
        p[3] = ink ? 0xFF : 0xA0;
      }
    }
  }
  return columns * TEXT_GLYPH_WIDTH;
}

}  // namespace pc
