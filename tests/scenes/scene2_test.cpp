#include "scenes/scene2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/packed_pixels.h"
#include "core/tables.h"
#include "fx2d/captions.h"
#include "fx2d/zoom.h"
#include "music/music.h"
#include "scenes/scenes.h"
#include "tests/render3d/show_fixture.h"

namespace quib {
namespace {

class Scene2 : public ShowFixture {
 protected:
  void SetUp() override {
    ShowFixture::SetUp();
    // As scene 1 hands over: no caption yet, zoom 0, centre (96, 75), cue 4 pending.
    MainData& m = main_data;
    m.caption_slot = -2;
    m.caption_first_char = -9;
    m.zoom_factor = 0;
    m.centre_x = 96;
    m.centre_y = 75;
    sync_byte = 4;
  }
};

TEST_F(Scene2, TheFirstFrameTakesThePendingCue4AsItsFirstCaption) {
  const struct {
    std::uint32_t ticks;
    std::int16_t zoom;
  } cases[] = {{0, 9}, {13, 9}, {28, 7}, {14 * 5, 1}};  // 11 - 2 n
  for (const auto& c : cases) {
    SetUp();
    frame_ticks = c.ticks;
    EXPECT_FALSE(scene2_frame());
    const MainData& m = main_data;
    EXPECT_EQ(m.caption_slot, 0);
    EXPECT_EQ(m.caption_first_char, 0);  // cell 0, not the cell before it
    EXPECT_EQ(sync_byte, 6);
    EXPECT_EQ(m.last_sync, 6);
    EXPECT_EQ(m.zoom_factor, c.zoom) << c.ticks;
    EXPECT_EQ(m.scene2_mode, 0);
    // Cell 0's anchor: its base 12830 swayed by the phases after the first steps.
    const int rows = (wave_table[m.sway_phase_1] - 127) >> 4;
    const int columns = (wave_table[m.sway_phase_2] - 127) >> 4;
    EXPECT_EQ(m.caption_anchor[0], 12830 + 320 * rows + columns);
  }
}

TEST_F(Scene2, Cue5SwitchesToTheTitleWithItsOwnZoom) {
  MainData& m = main_data;
  m.caption_slot = 10;
  m.caption_first_char = 45;
  m.last_sync = 6;
  sync_byte = 5;
  scene2_frame();
  EXPECT_EQ(m.scene2_mode, 1);
  EXPECT_EQ(m.caption_slot, 12);
  EXPECT_EQ(m.caption_first_char, 54);
  EXPECT_EQ(sync_byte, 6);
  // The cue set the zoom to 0; the title zoom saw 6 as before, so it only falls.
  EXPECT_EQ(m.zoom_factor, -2);
  for (int k = 0; k < 100; ++k) scene2_frame();
  EXPECT_EQ(m.zoom_factor, -109);
}

TEST_F(Scene2, ZoomZeroShowsOnePicturePixelEverywhere) {
  MainData& m = main_data;
  m.zoom_factor = 0;
  scene2_credits_mapping();
  picture[100 * 320 + 165] = 40;
  std::memset(back_buffer, 20, FRAME_BYTES);
  scene2_compose();
  for (int o = 0; o < FRAME_BYTES; ++o) {
    ASSERT_EQ(screen()[o], 30) << o;  // (40 + 20) >> 1
    ASSERT_EQ(back_buffer[o], 30) << o;
  }
}

TEST_F(Scene2, SourceColumnsOffThePictureReadColumnZero) {
  const struct {
    std::int16_t zoom;
    int x, column;
  } cases[] = {
      {-127, 0, 0},                                  // 160 - 162 = -2
      {-127, 1, 0},                                  // -1
      {-127, 3, 1},  {-127, 319, 314}, {127, 0, 0},  // 160 + 161 = 321
      {127, 1, 0},                                   // 320
      {127, 2, 319},
  };
  for (int r = 0; r < 200; ++r)
    for (int x = 0; x < 320; ++x) picture[r * 320 + x] = static_cast<std::uint8_t>(x % 64);
  std::memset(back_buffer, 0, FRAME_BYTES);
  for (const auto& c : cases) {
    main_data.zoom_factor = c.zoom;
    scene2_credits_mapping();
    EXPECT_EQ(zoom_x_table[c.x], c.column) << c.zoom << " " << c.x;
    std::memset(back_buffer, 0, FRAME_BYTES);
    scene2_compose();
    // The five-column shift: column 0 shows as picture column 5.
    EXPECT_EQ(screen()[100 * 320 + c.x], ((c.column + 5) % 64) >> 1) << c.zoom << " " << c.x;
  }
}

// The compose against the plain arithmetic, pixel by pixel: the source offset is
// 16 bits (wrapping), outside the picture it reads 0, and each word of four pixels
// is averaged as one word, carries and all (the pixels here reach 255).
TEST_F(Scene2, TheComposeIsThePackedAverageOfEachWordWhereverItsRowsFall) {
  const struct {
    int screen_row;
    std::uint16_t source_row;
  } rows[] = {
      {0, 0},     {1, 199 * 320},  // inside
      {2, 63675}, {3, 63676},      // the last row wholly inside; then one past
      {4, 63990}, {5, 64000},      // partly, then wholly past the picture
      {6, 65530}, {199, 65535},    // wrapping round to its first bytes
  };
  for (int o = 0; o < FRAME_BYTES; ++o) {
    picture[o] = static_cast<std::uint8_t>(o * 7 + (o >> 8));
    back_buffer[o] = static_cast<std::uint8_t>(o * 13 + 101);
  }
  for (int x = 0; x < FRAME_WIDTH; ++x) zoom_x_table[x] = static_cast<std::int16_t>((x * 37) % FRAME_WIDTH);
  for (int r = 0; r < FRAME_HEIGHT; ++r) zoom_y_table[r] = static_cast<std::uint16_t>(r * 320);
  for (const auto& c : rows) zoom_y_table[c.screen_row] = c.source_row;
  std::vector<std::uint8_t> before(back_buffer, back_buffer + FRAME_BYTES);
  scene2_compose();
  const auto source_pixel = [](int r, int x) -> std::uint32_t {
    const auto offset = static_cast<std::uint16_t>(zoom_y_table[r] + zoom_x_table[x] + 5);
    return offset < FRAME_BYTES ? picture[offset] : 0;
  };
  for (int r = 0; r < FRAME_HEIGHT; ++r)
    for (int x = 0; x < FRAME_WIDTH; x += 4) {
      const int o = r * FRAME_WIDTH + x;
      std::uint32_t p = 0;
      for (int k = 0; k < 4; ++k) p |= source_pixel(r, x + k) << (8 * k);
      const std::uint32_t w = average_packed(p, load_packed(before.data() + o));
      ASSERT_EQ(load_packed(back_buffer + o), w) << r << " " << x;
      ASSERT_EQ(load_packed(screen() + o), w) << r << " " << x;
    }
}

TEST_F(Scene2, TheTitleDrawsSpacesAsBlocksOfBackground) {
  MainData& m = main_data;
  m.scene2_mode = 1;
  m.caption_slot = 12;
  m.caption_first_char = 54;  // " R O D O "
  ASSERT_EQ(std::memcmp(scene2_captions + 54, " R O D O ", 9), 0);
  m.sway_phase_1 = 0;  // wave 128: no sway
  m.sway_phase_2 = 0;
  std::memset(back_buffer, 0, sizeof back_buffer);
  scene2_caption_anchor();
  scene2_title_caption();
  // The first cell, a space, at the anchor + 30: a 30 x 34 block of 32.
  const int first = 22075 + 30;
  for (int row = 0; row < 34; ++row)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(back_buffer[first + row * 320 + x], GLYPH_BACKGROUND) << row << " " << x;
  EXPECT_EQ(back_buffer[first + 34 * 320], 0);
}

TEST_F(Scene2, Cue7HandsOverToScene3) {
  std::memset(screen(), 9, FRAME_BYTES);
  MainData& m = main_data;
  m.wobble_scale = 60;
  sync_byte = 7;
  scene_2();  // one frame: 7 is no caption cue, and it ends the scene
  EXPECT_EQ(sync_byte, 8);
  EXPECT_EQ(m.caption_slot, 0);
  EXPECT_EQ(m.caption_first_char, 0);
  EXPECT_EQ(m.wobble_scale, 118);
  EXPECT_EQ(m.wobble_row_origin, 11800);
  EXPECT_EQ(m.wobble_col_origin, 4602);
  EXPECT_EQ(m.caption_anchor[7], 6430);
  for (int row : {0, 1, 2, 199})
    for (int x = 0; x < 320; ++x) ASSERT_EQ(screen()[row * 320 + x], 0) << row;
  EXPECT_NE(screen()[3 * 320], 9);  // row 3 shows the frame
}

TEST_F(Scene2, ALongFrameAdvancesEverythingBySeveralSteps) {
  MainData& m = main_data;
  frame_ticks = 14 * 4;
  scene2_frame();
  EXPECT_EQ(m.frame_steps, 4);
  EXPECT_EQ(m.sway_phase_1, 12);
  EXPECT_EQ(m.sway_phase_2, 16);
  EXPECT_EQ(m.object_angle_x, 24);
  EXPECT_EQ(m.object_angle_y, 8);
  EXPECT_EQ(m.object_angle_z, 16);
  EXPECT_EQ(m.zoom_factor, 3);
}

}  // namespace
}  // namespace quib
