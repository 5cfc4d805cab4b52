/*
 * Checks the table-driven zoom and the wobble's offset tables, first at entries worked out by
 * hand, then against plain forms of the same sums. A zoom test builds the tables for a factor in
 * 128ths, then draws from back_buffer into picture. A wobble test fills main_data, and sometimes
 * wave_table, builds its tables and looks offsets up by row r and four-pixel group d. All of these
 * are globals shared between tests, so tables must be rebuilt after each change of input.
 */
#include "fx2d/zoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/tables.h"

namespace quib {
namespace {

TEST(ZoomTables, OneToOne) {
  build_zoom_tables(-128);
  for (int i = 0; i <= 318; ++i) ASSERT_EQ(zoom_x_table[i], 318 - i) << i;
  EXPECT_EQ(zoom_x_table[319], 0);  // -1 and -2 as unsigned are past 320: clamped
  EXPECT_EQ(zoom_x_table[320], 0);
  // Rows are not clamped as columns are: j = 200 gives -320, held in 16 bits as 65216.
  for (int j = 0; j <= 201; ++j) ASSERT_EQ(zoom_y_table[j], static_cast<std::uint16_t>((199 - j) * 320)) << j;
}

// At 95/128 of a source pixel per screen pixel, entry 0 serves c = 320: (95 * 158 >> 7) + 165 =
// 282, and the drawing adds 5 to the entry, hence 277.
TEST(ZoomTables, StartUpMagnification) {
  build_zoom_tables(-95);
  EXPECT_EQ(zoom_x_table[0], 277);
  EXPECT_EQ(zoom_x_table[320], 39);
  EXPECT_EQ(zoom_y_table[0], 173 * 320);
  EXPECT_EQ(zoom_y_table[201], 24 * 320);
  for (int i = 0; i <= 320; ++i) ASSERT_NE(zoom_x_table[i], 0) << i;  // the clamp never triggers
}

class ZoomPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four rows are 1280 bytes, a multiple of 256, so o * 7 alone would make rows four apart
    // identical. The o >> 8 term sets them apart by 5, and a wrong row shows.
    for (int o = 0; o < BUFFER_BYTES; ++o) back_buffer[o] = static_cast<std::uint8_t>(o * 7 + (o >> 8));
  }
  void TearDown() override { reset_frame_buffers(); }
};

TEST_F(ZoomPicture, OneToOneShowsTheSourceThreeColumnsOn) {
  build_zoom_tables(-128);
  zoom_picture();
  for (int r = 0; r < 200; ++r) {
    // From c = 317 on, c + 3 runs into the next row. The last pixel of row 199 reads offset 64002,
    // beyond the 64000 of one frame but inside the buffer.
    for (int c = 0; c < 320; ++c) {
      // Columns 0 and 1 read the clamped entries: source column 5 of the row.
      const int source = r * 320 + (c >= 2 ? c + 3 : 5);
      ASSERT_EQ(picture[r * 320 + c], back_buffer[source]) << r << "," << c;
    }
  }
}

TEST_F(ZoomPicture, StartUpViewKeepsItsCentre) {
  build_zoom_tables(-95);
  zoom_picture();
  for (int r = 0; r < 200; ++r)
    for (int c = 0; c < 320; ++c) {
      // The shift rounds towards minus infinity, also left of and above the centre: c = 0 gives
      // -15390 >> 7 = -121, so column 44.
      const int row = ((95 * (r - 100)) >> 7) + 100;
      const int col = ((95 * (c - 162)) >> 7) + 165;
      ASSERT_EQ(picture[r * 320 + c], back_buffer[row * 320 + col]) << r << "," << c;
    }
  EXPECT_EQ(picture[100 * 320 + 162], back_buffer[100 * 320 + 165]);
}

// The table-driven zoom, four pixels a word, against the plain one that works each
// pixel's source out from the factor: every factor's sign and size, the clamped
// columns and rows that wrap past the buffer's 64 KB included.
TEST_F(ZoomPicture, IsItsPlainFormForEveryFactor) {
  std::mt19937 random(3);
  for (int o = 0; o < BUFFER_BYTES; ++o) back_buffer[o] = static_cast<std::uint8_t>(random());
  std::vector<std::uint8_t> fast(FRAME_BYTES);
  for (const int f : {-128, -127, -95, -64, -1, 0, 1, 37, 128, 300, -300}) {
    SCOPED_TRACE(f);
    build_zoom_tables(static_cast<std::int16_t>(f));
    zoom_picture();
    // Both forms draw into picture, so the first result is copied out and the picture cleared;
    // otherwise pixels the plain form failed to write would still match.
    fast.assign(picture, picture + FRAME_BYTES);
    std::memset(picture, 0, FRAME_BYTES);
    zoom_picture_plain(static_cast<std::int16_t>(f));
    EXPECT_EQ(std::memcmp(fast.data(), picture, FRAME_BYTES), 0);
  }
}

class Wobble : public ::testing::Test {
 protected:
  void SetUp() override { main_data = MainData{}; }
  // Tests here overwrite wave_table, so it is made again for whichever test runs next.
  void TearDown() override {
    store_table_parts();
    complete_wave_table();
  }
};

TEST_F(Wobble, OneToOneWithAFlatWaveIsTheIdentity) {
  MainData& m = main_data;
  m.wobble_scale = 128;
  m.wobble_col_origin = 79 * 128 - 5120;
  m.wobble_row_origin = 199 * 128 - 12800;
  // Only the high four bits count: 128 to 143 all give (value >> 4) - 8 = 0, so phases and wave
  // steps cannot matter.
  for (int k = 0; k < WAVE_ENTRIES; ++k) wave_table[k] = static_cast<std::uint8_t>(128 + k % 16);
  for (int phase : {0, 37, 255}) {
    m.wobble_col_phase = static_cast<std::int16_t>(phase);
    m.wobble_row_phase = static_cast<std::int16_t>(255 - phase);
    build_wobble_tables();
    for (int r = 0; r < 200; ++r)
      for (int d = 0; d < 80; ++d) ASSERT_EQ(wobbled_offset(r, d), r * 320 + 4 * d) << r << "," << d;
  }
}

TEST_F(Wobble, WaveTermsRunFromMinusEightToSeven) {
  MainData& m = main_data;
  m.wobble_scale = 128;
  m.wobble_col_origin = 79 * 128 - 5120;
  m.wobble_row_origin = 199 * 128 - 12800;
  m.wobble_col_wave_step = 0;
  m.wobble_row_wave_step = 0;
  const std::pair<int, int> cases[] = {{0, -8}, {15, -8}, {16, -7}, {127, -1}, {128, 0}, {240, 7}, {255, 7}};
  for (auto [value, shift] : cases) {
    // With these origins entries 79 and 199 are 0 before the wave term, leaving the shift alone:
    // 127 gives 7 - 8 = -1, so -320 in the column table, read back as signed.
    std::memset(wave_table, value, WAVE_ENTRIES);
    build_wobble_tables();
    // The column table moves a group by whole rows, the row table a row by pixels.
    EXPECT_EQ(static_cast<std::int16_t>(wobble_col_table[79] - 0), 320 * shift) << value;
    EXPECT_EQ(static_cast<std::int16_t>(wobble_row_table[199] - 0), shift) << value;
  }
}

// The tables against the offsets worked out straight from main_data: random scales,
// origins, phases (also past 255, read as they are by the first entry) and wave
// steps of both signs.
TEST_F(Wobble, OffsetsAreTheirPlainForm) {
  store_table_parts();
  complete_wave_table();
  std::mt19937 random(5);
  MainData& m = main_data;
  for (int k = 0; k < 40; ++k) {
    m.wobble_scale = static_cast<std::int16_t>(random());
    m.wobble_col_origin = static_cast<std::int16_t>(random());
    m.wobble_row_origin = static_cast<std::int16_t>(random());
    m.wobble_col_phase = static_cast<std::int16_t>(random() % 320);
    m.wobble_row_phase = static_cast<std::int16_t>(random() % 320);
    m.wobble_col_wave_step = static_cast<std::int16_t>(static_cast<int>(random() % 600) - 300);
    m.wobble_row_wave_step = static_cast<std::int16_t>(static_cast<int>(random() % 600) - 300);
    build_wobble_tables();
    for (int r = 0; r < 200; ++r)
      for (int d = 0; d < 80; ++d)
        ASSERT_EQ(wobbled_offset(r, d), wobbled_offset_plain(r, d)) << k << ": " << r << "," << d;
  }
}

// Only the phases are set; scale, origins and wave steps stay as SetUp's fresh MainData has them.
TEST_F(Wobble, InitialValuesStayInsideTheFrameForEveryPhase) {
  store_table_parts();
  complete_wave_table();
  int lowest = 65536, highest = -1;
  for (int col_phase = 0; col_phase < 256; col_phase += 3)
    for (int row_phase = 0; row_phase < 256; row_phase += 5) {
      main_data.wobble_col_phase = static_cast<std::int16_t>(col_phase);
      main_data.wobble_row_phase = static_cast<std::int16_t>(row_phase);
      build_wobble_tables();
      for (int r = 8; r <= 191; ++r)
        for (int d = 0; d < 80; ++d) {
          const int o = wobbled_offset(r, d);
          lowest = std::min(lowest, o);
          highest = std::max(highest, o);
        }
    }
  // An offset is a group's first pixel, so its last is 3 further on. The bounds are row 8, column
  // 4 and row 191, column 313.
  EXPECT_GE(lowest, 2564);
  EXPECT_LE(highest + 3, 61433);
}

}  // namespace
}  // namespace quib
