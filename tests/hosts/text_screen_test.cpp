// The text-mode screen shown after the show, and its font.
#include "hosts/text_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hosts/text_font.h"

namespace pc {
namespace {

// Reads one row back as text cell by cell and drops the padding spaces, so the tests compare only
// what was printed.
std::string row_text(const TextScreen& screen, int row) {
  std::string text;
  for (int c = 0; c < TextScreen::COLUMNS; ++c) text.push_back(screen.at(c, row));
  // On a blank row find_last_not_of returns npos; adding 1 wraps it to 0, and the result is an
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TextScreen, TheEndMessageFillsTheFirstLineAndTheCursorWaitsBelow) {
  TextScreen screen;
  screen.print("this was quib by morvane first presented at the ombra 9.\n");
  EXPECT_EQ(row_text(screen, 0), "this was quib by morvane first presented at the ombra 9.");
  EXPECT_EQ(row_text(screen, 1), "");
  EXPECT_EQ(screen.cursor_column(), 0);
  EXPECT_EQ(screen.cursor_row(), 1);
}

TEST(TextScreen, LongLinesWrapAndTheBottomLineScrollsUp) {
  TextScreen screen;
  screen.print(std::string(85, 'x'));
  EXPECT_EQ(row_text(screen, 0), std::string(80, 'x'));
  EXPECT_EQ(row_text(screen, 1), "xxxxx");
  for (int i = 0; i < 30; ++i) screen.print("line " + std::to_string(i) + "\n");
  EXPECT_EQ(row_text(screen, 23), "line 29");
  EXPECT_EQ(row_text(screen, 0), "line 6");
  EXPECT_EQ(screen.cursor_row(), 24);
}

TEST(TextScreen, TheCursorBlinksEveryEightFrames) {
  TextScreen screen;
  screen.print("a\rb");  // a carriage return goes back to the start of the line
  EXPECT_EQ(row_text(screen, 0), "b");
  auto cursor_lit = [&](std::int64_t frame) {
    // The cursor stands on a blank cell after the "b", so a nonzero red byte there can come only
    // from the cursor.
    const auto rgb = screen.rgb(frame);
    // Scan line 13 of the cursor's cell (column 1, row 0).
    return rgb[static_cast<std::size_t>((13 * TextScreen::WIDTH + TextScreen::CELL_WIDTH + 2) * 3)] != 0;
  };
  // Both edges of each half are probed: lit for 0 to 7, dark for 8 to 15, lit again for 16 to 23.
  for (std::int64_t frame : {0, 7, 16, 23}) EXPECT_TRUE(cursor_lit(frame)) << frame;
  for (std::int64_t frame : {8, 15, 24}) EXPECT_FALSE(cursor_lit(frame)) << frame;
}

TEST(TextFont, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<TextGlyph> seen;
  // Starts at 33 because the space, 32, is blank by design and is checked below with a control
  // code.
  for (int c = 33; c < 127; ++c) {
    const TextGlyph& glyph = text_glyph(static_cast<unsigned char>(c));
    EXPECT_NE(glyph, TextGlyph{}) << static_cast<char>(c);
    EXPECT_TRUE(seen.insert(glyph).second) << static_cast<char>(c) << " looks like another character";
  }
  EXPECT_EQ(text_glyph(' '), TextGlyph{});
  EXPECT_EQ(text_glyph(0x07), TextGlyph{});
}

}  // namespace
}  // namespace pc
