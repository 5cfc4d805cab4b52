#include "scenes/scene1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/palette.h"
#include "core/tables.h"
#include "fx2d/zoom.h"
#include "hosts/scripted_host.h"
#include "music/music.h"
#include "pc/machine.h"
#include "scenes/scenes.h"
#include "tests/support/start_up_tables.h"

namespace quib {
namespace {

// A cue the test's interrupt handler sets, as the player's timer interrupt would.
std::uint8_t newer_cue = 0;
void set_newer_cue() { sync_byte = newer_cue; }

class Scene1 : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_to_start_up();
    build_startup_palette();
  }

  // What the DAC holds after a visible frame: each start-up entry halved (or whole
  // at full brightness) plus the flash, capped at 45.
  void expect_visible_palette(bool full, int flash) {
    for (int i = 0; i < 768; ++i) {
      const int b = main_data.dac_buffer[i];
      ASSERT_EQ(machine.vga().dac[i], std::min((full ? b : b >> 1) + flash, 45)) << "byte " << i;
    }
  }
  void expect_black_palette() {
    for (int i = 0; i < 768; ++i) ASSERT_EQ(machine.vga().dac[i], 0) << "byte " << i;
  }

  pc::ScriptedHost host;
  pc::Machine machine{host};
};

TEST_F(Scene1, TheStrobeAlternatesHalfBrightnessAndBlack) {
  for (int frame = 0; frame < 6; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_FALSE(scene1_frame());
    if (frame % 2 == 0) {
      EXPECT_EQ(main_data.strobe_phase, 1);
      expect_visible_palette(false, 0);
    } else {
      EXPECT_EQ(main_data.strobe_phase, 0);
      expect_black_palette();
    }
  }
}

TEST_F(Scene1, CueOneGivesFullBrightnessWhileItHolds) {
  const struct {
    std::uint8_t cue;
    bool full;
  } cases[] = {{0, false}, {1, true}, {3, false}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cue));
    main_data.strobe_phase = 0;  // the next frame is a visible one
    sync_byte = c.cue;
    scene1_palette();
    expect_visible_palette(c.full, 0);
    EXPECT_EQ(sync_byte, c.cue);
  }
}

TEST_F(Scene1, ACaptionCueFlashesAndTheFlashDecaysByThreeEvenOnBlackFrames) {
  scene1_frame();  // visible
  sync_byte = 2;
  scene1_frame();  // black: the cue is still taken
  expect_black_palette();
  EXPECT_EQ(sync_byte, 3);
  EXPECT_EQ(main_data.caption_slot, 0);
  EXPECT_EQ(main_data.caption_first_char, 0);
  EXPECT_EQ(main_data.flash_level, 42);
  int flash = 42;
  for (int frame = 0; frame < 16; ++frame) {
    SCOPED_TRACE(frame);
    scene1_frame();
    if (frame % 2 == 0) expect_visible_palette(false, flash);
    flash = std::max(flash - 3, 0);
    EXPECT_EQ(main_data.flash_level, flash);
  }
  EXPECT_EQ(main_data.flash_level, 0);  // 45 reached 0 after 15 frames
}

TEST_F(Scene1, DuringAFlashTheWholeScreenIsGreyAndNothingExceeds45) {
  for (std::uint8_t cue : {std::uint8_t{2}, std::uint8_t{1}}) {
    main_data.strobe_phase = 0;
    main_data.flash_level = cue == 1 ? 45 : 0;
    sync_byte = cue;
    scene1_palette();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(machine.vga().dac[i], 45) << i;
  }
}

TEST_F(Scene1, TwoCaptionCuesBeforeAFrameAreOneCaption) {
  sync_byte = 2;
  sync_byte = 2;  // the module set it again before the frame looked
  scene1_frame();
  scene1_frame();
  EXPECT_EQ(main_data.caption_slot, 0);
  EXPECT_EQ(main_data.caption_first_char, 0);
  sync_byte = 2;
  scene1_frame();
  EXPECT_EQ(main_data.caption_slot, 2);
  EXPECT_EQ(main_data.caption_first_char, 9);
}

TEST_F(Scene1, TheAcknowledgementNeverOverwritesANewerCue) {
  pc::set_vector(pc::KEYBOARD_VECTOR, set_newer_cue);
  const struct {
    const char* name;
    std::uint16_t port;  // the newer cue arrives as the program writes this port
    std::uint8_t cue;
    bool caption;
  } cases[] = {
      // Just before the test: the 2 is gone, so no caption and no write.
      {"before the test", 0x3C8, 1, false},
      // Just after the acknowledgement, while the palette goes out: the newer cue stays.
      {"after the write", 0x3C9, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    main_data = MainData{};
    build_startup_palette();
    sync_byte = 2;
    newer_cue = c.cue;
    bool sent = false;
    machine.on_port_access = [&](std::uint16_t port, std::uint32_t, int, bool write) {
      if (write && port == c.port && !sent) {
        sent = true;
        machine.press_key_now(0x1E);
      }
    };
    const bool ends = scene1_frame();
    machine.on_port_access = nullptr;
    EXPECT_EQ(sync_byte, c.cue);
    EXPECT_EQ(main_data.caption_slot, c.caption ? 0 : -2);
    EXPECT_EQ(ends, c.cue == 4);
  }
}

TEST_F(Scene1, CaptionCuesBeyondTheTablesDrawNothing) {
  // Past the 16 anchors no caption is drawn; back_buffer stays as the square left it.
  for (int cue = 0; cue < 24; ++cue) {
    sync_byte = 2;
    scene1_frame();
  }
  EXPECT_EQ(main_data.caption_slot, 46);
  std::memset(back_buffer, 0, BUFFER_BYTES);
  scene1_caption();
  for (int o = 0; o < BUFFER_BYTES; ++o) ASSERT_EQ(back_buffer[o], 0) << o;
}

TEST_F(Scene1, AnimationAdvancesPerStepAndWrapsOncePerFrame) {
  MainData& m = main_data;
  m.quad_x_phase = 250;
  m.quad_y_phase = 254;
  m.wobble_col_phase = 253;
  m.wobble_row_phase = 3;
  m.object_angle_z = 1436;
  scene1_advance(7);  // a frame of 100 ms
  EXPECT_EQ(m.quad_x_phase, (250 + 35) & 255);
  EXPECT_EQ(m.quad_y_phase, (254 + 28) & 255);
  EXPECT_EQ(m.wobble_col_phase, (253 + 28) & 255);
  EXPECT_EQ(m.wobble_row_phase, 3 + 35);
  EXPECT_EQ(m.object_angle_z, 1436 + 42 - 1438);  // 10.5 degrees in one frame
  EXPECT_EQ(m.wobble_scale, 118);                 // no closing zoom yet
}

TEST_F(Scene1, AFrameTakesItsStepsFromTheTimer) {
  frame_ticks = 100;
  scene1_frame();
  EXPECT_EQ(main_data.object_angle_z, 42);
  scene1_frame();  // no ticks: still one step
  EXPECT_EQ(main_data.object_angle_z, 48);
}

TEST_F(Scene1, TheClosingZoomStartsAtRow56OfOrder5AndNeverStops) {
  MainData& m = main_data;
  song_order = 5;
  song_row = 55;
  scene1_advance(1);
  EXPECT_EQ(m.scene_phase, 10);
  song_row = 56;
  scene1_advance(2);
  EXPECT_EQ(m.scene_phase, 0);
  EXPECT_EQ(m.wobble_scale, 118 - 6);
  EXPECT_EQ(m.wobble_row_origin, 11800 - 600);
  EXPECT_EQ(m.wobble_col_origin, 4602 - 240);
  song_order = 6;  // the next order position: the zoom runs on
  song_row = 1;
  scene1_advance(1);
  EXPECT_EQ(m.wobble_scale, 118 - 9);
}

TEST_F(Scene1, TheFeedbackSmearsDownAndLeftWithinOnePass) {
  // A 1:1 wobble with a flat wave shows back_buffer in place.
  MainData& m = main_data;
  m.wobble_scale = 128;
  m.wobble_col_origin = 79 * 128 - 5120;
  m.wobble_row_origin = 199 * 128 - 12800;
  std::memset(wave_table, 128, WAVE_ENTRIES);
  build_wobble_tables();
  std::memset(back_buffer, 64, BUFFER_BYTES);
  std::memset(pc::video_memory(), 0xEE, FRAME_BYTES);
  blend_feedback();
  const std::uint8_t* screen = pc::video_memory();
  // Row 8 averages with row 7, which stays black; its last group's partner is the
  // first group of row 8 itself, already replaced.
  for (int x = 0; x < 316; ++x) ASSERT_EQ(screen[8 * 320 + x], 32) << x;
  for (int x = 316; x < 320; ++x) EXPECT_EQ(screen[8 * 320 + x], 48) << x;
  for (int x = 0; x < 312; ++x) ASSERT_EQ(screen[9 * 320 + x], 48) << x;  // partners in row 8
  for (int r : {0, 7, 192, 199}) EXPECT_EQ(screen[r * 320 + 100], 0xEE) << r;
  EXPECT_EQ(work_buffer[7 * 320 + 100], 0);
  EXPECT_EQ(std::memcmp(work_buffer + 2560, screen + 2560, 184 * 320), 0);
}

TEST_F(Scene1, TheCopyBackStopsTwoRowsShortOfTheShownRows) {
  std::memset(back_buffer, 9, BUFFER_BYTES);
  std::memset(work_buffer, 5, BUFFER_BYTES);
  scene1_copy_back();
  for (int r = 0; r < 200; ++r) ASSERT_EQ(back_buffer[r * 320 + 17], r >= 8 && r <= 189 ? 5 : 9) << r;
}

TEST_F(Scene1, CueFourHandsOverToScene2) {
  MainData& m = main_data;
  m.caption_slot = 14;
  m.caption_first_char = 63;
  m.zoom_factor = 77;
  sync_byte = 4;
  scene_1();  // one frame, then the hand-over
  EXPECT_EQ(m.caption_slot, -2);
  EXPECT_EQ(m.caption_first_char, -9);
  EXPECT_EQ(m.zoom_factor, 0);
  EXPECT_EQ(m.centre_x, 96);
  EXPECT_EQ(m.centre_y, 75);
  EXPECT_EQ(sync_byte, 4);  // scene 2's first caption cue
  for (int i = 0; i < 288; ++i) ASSERT_EQ(machine.vga().dac[i], ramp_palette[i]) << i;
  for (int i = 288; i < 768; ++i) ASSERT_EQ(machine.vga().dac[i], 0) << i;
}

// The cue layout of the embedded module, played frame by frame through the whole
// scene: every caption, the bright spells, the closing zoom, the hand-over.
TEST_F(Scene1, TheWholeSceneOnTheModulesCues) {
  int captions = 0;
  int frames = 0;
  bool ended = false;
  for (int order = 1; order <= 6 && !ended; ++order) {
    for (int row = 1; row <= 64 && !ended; ++row) {
      song_order = static_cast<std::uint16_t>(order);
      song_row = static_cast<std::uint16_t>(row);
      const int entry = order - 1, played = row - 1;
      if (entry >= 1 && entry <= 4 && (played == 0 || played == 56)) sync_byte = 2;
      if (entry >= 1 && entry <= 4 && played % 12 == 0 && played >= 12 && played <= 48) sync_byte = 1;
      if (entry >= 1 && entry <= 4 && (played - 2) % 12 == 0 && played >= 14 && played <= 50) sync_byte = 0;
      if (entry == 4 && played >= 57) sync_byte = 1;
      if (entry == 5 && played == 0) sync_byte = 4;
      for (int f = 0; f < 8 && !ended; ++f) {  // about eight frames a row
        const std::int16_t before = main_data.caption_first_char;
        frame_ticks = 14;
        ended = scene1_frame();
        captions += main_data.caption_first_char != before;
        ++frames;
      }
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(captions, 8);
  EXPECT_EQ(main_data.caption_first_char, 63);
  EXPECT_EQ(main_data.scene_phase, 0);
  EXPECT_LT(main_data.wobble_scale, 118);
  EXPECT_GT(frames, 5 * 64 * 8 - 8);
}

}  // namespace
}  // namespace quib
