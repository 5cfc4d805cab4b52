/*
 * Keeps a grid of characters with a cursor and turns it into an RGB picture on demand. print()
 * writes at the cursor and wraps or scrolls through new_line(), which leaves the cursor inside the
 * grid, so the next character has a cell to go to; rgb() only reads that state.
 */
#include "hosts/text_screen.h"

#include <algorithm>

#include "hosts/text_font.h"

namespace pc {

namespace {
// Attribute 07h: DAC colour 7 of the text palette, 2Ah in each component.
constexpr std::uint8_t LIGHT_GREY = 0xAA;
constexpr int CURSOR_FIRST_LINE = 13;
constexpr int CURSOR_LAST_LINE = 14;
}  // namespace

void TextScreen::clear() {
  cells_.fill(' ');
  cursor_column_ = 0;
  cursor_row_ = 0;
}

void TextScreen::new_line() {
  cursor_column_ = 0;
  if (++cursor_row_ < ROWS) return;
  // std::copy allows this overlap because the destination begins before the source.
  std::copy(cells_.begin() + COLUMNS, cells_.end(), cells_.begin());
  std::fill(cells_.end() - COLUMNS, cells_.end(), ' ');
  cursor_row_ = ROWS - 1;
}

void TextScreen::print(std::string_view text) {
  for (const char c : text) {
    if (c == '\n') {
      new_line();
    } else if (c == '\r') {
      cursor_column_ = 0;
    } else {
      // Other control codes, a tab for one, are stored like letters and take a cell.
      cells_[static_cast<std::size_t>(cursor_row_ * COLUMNS + cursor_column_)] = c;
      // The wrap comes as the last column is filled, not with the next character: 80 characters
      // and then a line feed leave an empty row.
      if (++cursor_column_ == COLUMNS) new_line();
    }
  }
}

std::vector<std::uint8_t> TextScreen::rgb(std::int64_t frame) const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(WIDTH * HEIGHT * 3), 0);
  auto dot = [&](int x, int y) {
    std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)) * 3;
    p[0] = p[1] = p[2] = LIGHT_GREY;
  };
  for (int row = 0; row < ROWS; ++row) {
    for (int column = 0; column < COLUMNS; ++column) {
      const TextGlyph& glyph = text_glyph(static_cast<unsigned char>(at(column, row)));
      for (int line = 0; line < CELL_HEIGHT; ++line)
        for (int x = 0; x < TEXT_GLYPH_WIDTH; ++x)
          if ((glyph[static_cast<std::size_t>(line)] & (0x80 >> x)) != 0)
            dot(column * CELL_WIDTH + x, row * CELL_HEIGHT + line);
    }
  }
  if ((frame / BLINK_FRAMES) % 2 == 0) {
    for (int line = CURSOR_FIRST_LINE; line <= CURSOR_LAST_LINE; ++line)
      for (int x = 0; x < TEXT_GLYPH_WIDTH; ++x) dot(cursor_column_ * CELL_WIDTH + x, cursor_row_ * CELL_HEIGHT + line);
  }
  return out;
}

}  // namespace pc
