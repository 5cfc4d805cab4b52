#include "fx2d/captions.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/main_data.h"

namespace quib {
namespace {

constexpr std::uint16_t ANCHOR = 9630;    // caption_positions[0]: first glyph at row 30, column 60
constexpr std::uint8_t UNTOUCHED = 0xFF;  // no font byte has this value

std::uint8_t font_byte(int glyph, int row, int pixel) { return assets::font[glyph * 255 + row * 15 + pixel / 2]; }

class Captions : public ::testing::Test {
 protected:
  void SetUp() override {
    main_data = MainData{};
    frame.fill(UNTOUCHED);
  }

  // The cell of draw_glyph (17 glyph rows and the background row) at `offset`;
  // columns below `from` are skipped (overwritten by a later cell, or not checked).
  void expect_opaque_cell(std::uint16_t offset, int glyph, int from = 0, int to = 30) const {
    for (int row = 0; row < 18; ++row)
      for (int x = from; x < to; ++x) {
        const std::uint8_t expected = row < 17 ? font_byte(glyph, row, x) : GLYPH_BACKGROUND;
        ASSERT_EQ(frame[offset + row * 320 + x], expected) << "glyph " << glyph << " row " << row << " x " << x;
      }
  }

  int touched() const {
    int n = 0;
    for (std::uint8_t p : frame) n += p != UNTOUCHED;
    return n;
  }

  std::array<std::uint8_t, 65536> frame{};
};

TEST_F(Captions, LeadingSpacesAdvanceTheCursorWithoutDrawing) {
  draw_caption("   ABCD  ", 9, ANCHOR, draw_glyph, frame.data());
  for (int k = 0; k < 4; ++k) expect_opaque_cell(static_cast<std::uint16_t>(ANCHOR + 120 + 30 * k), k);
  EXPECT_EQ(touched(), 4 * 30 * 18);
  EXPECT_EQ(main_data.caption_cursor, 270);  // nine cells never reach the wrap at 303
  EXPECT_EQ(main_data.caption_line_base, ANCHOR);
}

TEST_F(Captions, NarrowGlyphsLetTheNextCellStartHalfACellLater) {
  struct Case {
    const char* text;
    int first, second;  // glyph numbers
    int second_at;      // offset of the second cell after the anchor
  };
  const Case cases[] = {{"IL", 8, 11, 45}, {"JA", 9, 0, 45}, {"LA", 11, 0, 45}, {"KA", 10, 0, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    main_data = MainData{};
    frame.fill(UNTOUCHED);
    draw_caption(c.text, 2, ANCHOR, draw_glyph, frame.data());
    // The opaque second cell overwrites whatever of the first it covers.
    expect_opaque_cell(ANCHOR + 30, c.first, 0, c.second_at - 30);
    expect_opaque_cell(static_cast<std::uint16_t>(ANCHOR + c.second_at), c.second);
    EXPECT_EQ(touched(), (c.second_at + 30 - 30) * 18);
  }
}

TEST_F(Captions, TheEleventhGlyphGoesToASecondLine) {
  draw_caption("ABCDEFGHKMN", 11, ANCHOR, draw_glyph, frame.data());
  expect_opaque_cell(ANCHOR + 300, 12);  // the tenth, M, still on the first line
  // 34 rows below and 18 pixels to the right of the first glyph.
  const std::uint16_t second_line = ANCHOR + 10879 + 49;
  EXPECT_EQ(second_line, ANCHOR + 30 + 34 * 320 + 18);
  expect_opaque_cell(second_line, 13);
  EXPECT_EQ(main_data.caption_cursor, 49);
  EXPECT_EQ(main_data.caption_line_base, ANCHOR + 10879);
  EXPECT_EQ(touched(), 11 * 30 * 18);
}

TEST_F(Captions, PunctuationHasItsOwnGlyphs) {
  draw_caption(".,!", 3, ANCHOR, draw_glyph, frame.data());
  for (int k = 0; k < 3; ++k) expect_opaque_cell(static_cast<std::uint16_t>(ANCHOR + 30 + 30 * k), 26 + k);
}

TEST_F(Captions, ASpaceAdvancesEveryWriterButOnlyTheLargeOnePaintsIt) {
  struct Case {
    const char* name;
    glyph_writer writer;
    bool large;  // paints the space as a 30 x 34 block of background
    int shift;   // the blend over black halves every glyph byte
  };
  const Case cases[] = {{"draw_glyph", draw_glyph, false, 0},
                        {"blend_glyph", blend_glyph, false, 1},
                        {"draw_glyph_large", draw_glyph_large, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main_data = MainData{};
    frame.fill(0);
    draw_caption(" A", 2, ANCHOR, c.writer, frame.data());
    EXPECT_EQ(main_data.caption_cursor, 60);
    for (int row = 0; row < 34; ++row)
      for (int x = 0; x < 30; ++x)
        ASSERT_EQ(frame[ANCHOR + 30 + row * 320 + x], c.large ? font_byte(BLANK_GLYPH, row / 2, x) : 0)
            << row << "," << x;
    // (The blank glyph is all GLYPH_BACKGROUND in the stored font.)
    // The A's cell starts 60 pixels after the anchor.
    for (int x = 0; x < 30; ++x) ASSERT_EQ(frame[ANCHOR + 60 + x], font_byte(0, 0, x) >> c.shift) << x;
  }
}

TEST_F(Captions, TheLargeWriterDoublesEveryGlyphRowAndWritesNoBackgroundRow) {
  frame.fill(UNTOUCHED);
  draw_caption("W", 1, ANCHOR, draw_glyph_large, frame.data());
  for (int line = 0; line < 34; ++line)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(frame[ANCHOR + 30 + line * 320 + x], font_byte(22, line / 2, x));
  EXPECT_EQ(touched(), 30 * 34);
}

TEST_F(Captions, BlendGlyphOverBlackLeavesHalfTheInkAndBackgroundSixteen) {
  frame.fill(0);
  draw_caption("Q", 1, ANCHOR, blend_glyph, frame.data());
  for (int row = 0; row < 17; ++row)
    for (int x = 0; x < 30; ++x) {
      const std::uint8_t b = font_byte(16, row, x);
      const std::uint8_t p = frame[ANCHOR + 30 + row * 320 + x];
      ASSERT_EQ(p, b >> 1) << row << "," << x;
      if (b >= 33 && b <= 63) {
        EXPECT_TRUE(p >= 16 && p <= 31);
      }
    }
  for (int x = 0; x < 30; ++x) EXPECT_EQ(frame[ANCHOR + 30 + 17 * 320 + x], 16);
}

TEST_F(Captions, BlendGlyphAveragesWithTheFrameRoundingDown) {
  frame.fill(101);
  draw_caption("Q", 1, ANCHOR, blend_glyph, frame.data());
  for (int x = 0; x < 30; ++x) {
    EXPECT_EQ(frame[ANCHOR + 30 + 17 * 320 + x], (101 + 32) / 2);  // the background row, packed
    const std::uint8_t b = font_byte(16, 8, x);
    if (b < 128) {
      EXPECT_EQ(frame[ANCHOR + 30 + 8 * 320 + x], (101 + b) / 2);
    }
  }
}

TEST(CaptionTable, GroupsAndPositions) {
  EXPECT_EQ(scene2_captions - scene1_captions, 8 * 9);
  EXPECT_EQ(scene3_captions - scene2_captions, 7 * 9);
  EXPECT_EQ(scene5_captions - scene3_captions, 8 * 9);
  EXPECT_EQ(scene5_captions + 17 * 11, assets::caption_table + assets::CAPTION_TABLE_BYTES);
  // Rows and columns of the first glyph of each line.
  const std::pair<int, int> first_glyph[16] = {{30, 60},  {70, 0},  {100, 88}, {148, 29}, {65, 40}, {114, 300},
                                               {160, 10}, {87, 10}, {40, 60},  {72, 39},  {43, 9},  {64, 42},
                                               {65, 40},  {44, 20}, {69, 25},  {80, 14}};
  for (int k = 0; k < 16; ++k) {
    const int o = caption_positions[k] + 30;
    EXPECT_EQ(o / 320, first_glyph[k].first) << k;
    EXPECT_EQ(o % 320, first_glyph[k].second) << k;
  }
}

TEST(FrameWords, AWordAtTheEndOfTheBufferWrapsToItsStart) {
  std::vector<std::uint8_t> buffer(65536, 0);
  main_data = MainData{};
  main_data.caption_line_base = 65535;
  main_data.caption_cursor = 0;
  draw_glyph('W', buffer.data());
  // Its first row's first pixel pair straddles the end of the buffer.
  EXPECT_EQ(buffer[65535], font_byte(22, 0, 0));
  EXPECT_EQ(buffer[0], font_byte(22, 0, 1));
  EXPECT_EQ(buffer[1], font_byte(22, 0, 2));
}

}  // namespace
}  // namespace quib
