// The 80 x 25 text-mode screen that DOS prints on, drawn as the VGA shows mode 03h:
// 720 x 400 dots at 70 frames a second, character cells of 9 x 16 dots (the ninth
// column blank), light grey on black, and the underline cursor on scan lines 13
// and 14 of its cell, blinking every 8 frames.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

class TextScreen {
 public:
  static constexpr int COLUMNS = 80;
  static constexpr int ROWS = 25;
  static constexpr int CELL_WIDTH = 9;
  static constexpr int CELL_HEIGHT = 16;
  static constexpr int WIDTH = COLUMNS * CELL_WIDTH;  // 720
  static constexpr int HEIGHT = ROWS * CELL_HEIGHT;   // 400
  // The cursor is shown for 8 frames, then hidden for 8.
  static constexpr int BLINK_FRAMES = 8;

  TextScreen() { clear(); }

  // Setting mode 03h: a blank screen, the cursor at the top left.
  void clear();
  // DOS function 09h: text at the cursor. A line feed starts the next line (DOS
  // line ends reach the host as line feeds alone), a carriage return goes back to
  // the start of the line; the screen scrolls up at the bottom.
  void print(std::string_view text);

  char at(int column, int row) const { return cells_[static_cast<std::size_t>(row * COLUMNS + column)]; }
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }

  // The screen as WIDTH x HEIGHT RGB, at display frame `frame` (for the blink).
  std::vector<std::uint8_t> rgb(std::int64_t frame) const;

 private:
  void new_line();

  std::array<char, COLUMNS * ROWS> cells_{};
  int cursor_column_ = 0;
  int cursor_row_ = 0;
};

}  // namespace pc
