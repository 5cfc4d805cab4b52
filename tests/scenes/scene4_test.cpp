// Scene 4 frame by frame: the first frame moves by scene 3's steps, the view snaps
// to the roll at song_order 36, the acceleration is bounded by its reserve, and the
// hand-over sets what scene 5 needs; the background pass averages word by word.
#include "scenes/scene4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/packed_pixels.h"
#include "program/frame_clock.h"
#include "scenes/scenes.h"
#include "tests/render3d/landscape_world.h"

namespace quib {
namespace {

using testing::LandscapeWorld;

class Scene4 : public ::testing::Test {
 protected:
  LandscapeWorld world;
  MainData& m = main_data;
};

TEST_F(Scene4, TheFirstFrameMovesBySceneThreesStepsAndFadesWhatItLeft) {
  m.frame_steps = 5;          // scene 3's last frame
  frame_ticks = 2 * STEP_MS;  // read in scene 4's first frame
  std::memset(back_buffer, 100, FRAME_BYTES);
  std::memset(picture, 0, FRAME_BYTES);
  LandscapeWorld::move_landscape_off_screen();
  song_order = 30;

  world.run(scene_4, [&](int frame, const pc::Snapshot&) {
    if (frame == 1) {
      EXPECT_EQ(m.spin_angle, 2 * 5);
      EXPECT_EQ(m.map_angle, 720 + 4 * 5);
      EXPECT_EQ(m.bob_phase, 6 * 5);
      EXPECT_EQ(m.frame_steps, 2);  // for the next frame
      EXPECT_EQ(m.accel_reserve, 2);
    } else {
      EXPECT_EQ(m.spin_angle, 2 * 5 + 2 * 2);  // then by the steps the first frame read
      EXPECT_EQ(m.frame_steps, 1);
    }
    // Scene 3's image fades by half on every frame under the background pass.
    const int expected = frame == 1 ? 50 : 25;
    for (int o = 0; o < FRAME_BYTES; o += 997) EXPECT_EQ(back_buffer[o], expected) << "offset " << o;
    return frame < 2;
  });
}

TEST_F(Scene4, TheViewSnapsToTheRollAtSongOrder36) {
  song_order = 35;
  m.frame_steps = 1;
  world.run(scene_4, [&](int frame, const pc::Snapshot&) {
    if (frame <= 10) {
      EXPECT_EQ(m.tilt_angle, 348) << "frame " << frame;  // fixed at 87 degrees
    } else {
      EXPECT_EQ(m.tilt_angle, m.spin_angle) << "frame " << frame;
    }
    EXPECT_EQ(m.spin_angle, 2 * frame);  // running all along, one step a frame
    if (frame == 10) song_order = 36;
    return frame < 13;
  });
}

TEST_F(Scene4, TheRollAcceleratesOnlyInItsWindowAndWhileTheReserveHoldsFour) {
  struct Case {
    std::uint16_t order, row, steps;
    int speed[6];  // spin_speed on frames 1..6
  };
  const Case cases[] = {
      {37, 48, 1, {2, 2, 2, 2, 4, 4}},    // the reserve reaches 4 after four frames
      {37, 48, 2, {2, 2, 4, 4, 6, 6}},    // every other frame
      {37, 63, 4, {2, 4, 6, 8, 10, 12}},  // every frame but the first: it starts at 0
      {37, 47, 4, {2, 2, 2, 2, 2, 2}},    // before the window
      {36, 63, 4, {2, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "order " << c.order << " row " << c.row << " steps " << c.steps);
    LandscapeWorld fresh;
    song_order = c.order;
    song_row = c.row;
    m.frame_steps = c.steps;
    frame_ticks = c.steps * STEP_MS;
    fresh.run(scene_4, [&](int frame, const pc::Snapshot&) {
      EXPECT_EQ(m.spin_speed, c.speed[frame - 1]) << "frame " << frame;
      frame_ticks = c.steps * STEP_MS;
      return frame < 6;
    });
  }
}

// Sixteen pixels at a time, the background pass still averages each word of four
// as one word: pixels of 128 and more carry into their neighbours as they do there.
TEST_F(Scene4, TheBackgroundAveragesEveryWordAsOneWordCarriesIncluded) {
  const std::uint8_t mapped = 201;  // every pixel of the picture
  std::memset(picture, mapped, FRAME_BYTES);
  for (int o = 0; o < FRAME_BYTES; ++o) back_buffer[o] = static_cast<std::uint8_t>(o * 13 + (o >> 7));
  const std::vector<std::uint8_t> before(back_buffer, back_buffer + FRAME_BYTES);
  m.sway_phase_1 = 77;
  m.sway_phase_2 = 200;
  scene4_background_mapping();
  scene4_background_pass();
  for (int o = 0; o < FRAME_BYTES; o += 4)
    ASSERT_EQ(load_packed(back_buffer + o), average_packed(load_packed(before.data() + o), mapped * 0x01010101u)) << o;
}

TEST_F(Scene4, HandsOverAfterShowingTheFrameThatSeesSongOrder38) {
  song_order = 37;
  int frames = 0;
  std::int16_t bob_phase = 0;
  const auto end = world.run(scene_4, [&](int frame, const pc::Snapshot&) {
    frames = frame;
    if (frame == 3) song_order = 38;
    bob_phase = m.bob_phase;
    return frame < 10;
  });
  EXPECT_EQ(end, LandscapeWorld::End::returned);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(std::memcmp(world.machine.vga().memory.data(), back_buffer, FRAME_BYTES), 0);  // complete on screen
  EXPECT_EQ(m.spin_angle, 0);
  EXPECT_EQ(m.map_angle, 0);
  EXPECT_EQ(m.scale_depth, -50);
  EXPECT_EQ(m.caption_first_char, 0);
  EXPECT_EQ(m.last_order, 38);
  EXPECT_EQ(m.bob_phase, bob_phase);  // carries on into scene 5
}

}  // namespace
}  // namespace quib
