// Every scene's fast pass (sixteen pixels a step in vector lanes, gathered words,
// copied runs, composed tables) against its plain form beside it, one word or one
// pixel at a time: the same frame from the same buffers, on random bytes, on bytes
// at the edges of the packed arithmetic (carries out of every pixel), and with
// random mappings, so that every lane of a step reads something different.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "fx2d/zoom.h"
#include "music/music.h"
#include "pc/machine.h"
#include "scenes/scene1.h"
#include "scenes/scene2.h"
#include "scenes/scene3.h"
#include "scenes/scene4.h"
#include "scenes/scene5.h"
#include "tests/render3d/landscape_world.h"

namespace quib {
namespace {

using Frame = std::vector<std::uint8_t>;

// How a buffer is filled: random bytes, or bytes drawn from the edges of the packed
// average and filter (0, 1, 63, 64, 127, 128, 254, 255).
enum class Fill { random, edges };

void fill(std::uint8_t* bytes, std::size_t count, Fill how, std::mt19937& random) {
  static constexpr std::uint8_t EDGES[] = {0, 1, 63, 64, 127, 128, 254, 255};
  for (std::size_t i = 0; i < count; ++i) {
    const auto r = random();
    bytes[i] = how == Fill::random ? static_cast<std::uint8_t>(r) : EDGES[r % 8];
  }
}

Frame copy_of(const std::uint8_t* bytes, std::size_t count) { return Frame(bytes, bytes + count); }

// The buffers a pass reads and writes, saved once and put back before each form runs.
struct Buffers {
  Frame back, work, pic, screen;
  void save() {
    back = copy_of(back_buffer, sizeof back_buffer);
    work = copy_of(work_buffer, sizeof work_buffer);
    pic = copy_of(picture, sizeof picture);
    screen = copy_of(pc::video_memory(), FRAME_BYTES);
  }
  void restore() const {
    std::memcpy(back_buffer, back.data(), sizeof back_buffer);
    std::memcpy(work_buffer, work.data(), sizeof work_buffer);
    std::memcpy(picture, pic.data(), sizeof picture);
    std::memcpy(pc::video_memory(), screen.data(), FRAME_BYTES);
  }
  static Buffers now() {
    Buffers b;
    b.save();
    return b;
  }
};

// Runs `fast` and `plain` from the same buffers; every buffer must come out the same.
template <class Fast, class Plain>
void expect_same_frames(const Fast& fast, const Plain& plain) {
  const Buffers before = Buffers::now();
  fast();
  const Buffers after_fast = Buffers::now();
  before.restore();
  plain();
  const Buffers after_plain = Buffers::now();
  EXPECT_EQ(after_fast.back, after_plain.back) << "back_buffer";
  EXPECT_EQ(after_fast.work, after_plain.work) << "work_buffer";
  EXPECT_EQ(after_fast.pic, after_plain.pic) << "picture";
  EXPECT_EQ(after_fast.screen, after_plain.screen) << "screen";
}

class FastPaths : public ::testing::TestWithParam<Fill> {
 protected:
  void SetUp() override {
    fill(back_buffer, sizeof back_buffer, GetParam(), random);
    fill(work_buffer, sizeof work_buffer, GetParam(), random);
    fill(picture, sizeof picture, GetParam(), random);
    fill(pc::video_memory(), FRAME_BYTES, GetParam(), random);
    fill(module_memory, sizeof module_memory, GetParam(), random);
    module_segment = module_memory;
  }
  void TearDown() override { module_segment = nullptr; }

  // A wobble of its own each time: scale, origins, phases and wave steps at random.
  void random_wobble() {
    MainData& m = main_data;
    m.wobble_scale = static_cast<std::int16_t>(random() % 160);
    m.wobble_row_origin = static_cast<std::int16_t>(random());
    m.wobble_col_origin = static_cast<std::int16_t>(random());
    m.wobble_col_phase = static_cast<std::int16_t>(random() % 256);
    m.wobble_row_phase = static_cast<std::int16_t>(random() % 256);
    m.wobble_col_wave_step = static_cast<std::int16_t>(static_cast<int>(random() % 512) - 256);
    m.wobble_row_wave_step = static_cast<std::int16_t>(static_cast<int>(random() % 512) - 256);
    build_wobble_tables();
  }

  std::mt19937 random{GetParam() == Fill::random ? 1u : 2u};
  testing::LandscapeWorld world;                    // the tables of start-up, a machine whose screen the passes write
  static inline std::uint8_t module_memory[65536];  // what scene 3 reads the picture from
};

TEST_P(FastPaths, Scene1FeedbackBlendIsItsPlainForm) {
  for (int k = 0; k < 4; ++k) {
    random_wobble();
    expect_same_frames(blend_feedback, blend_feedback_plain);
  }
}

TEST_P(FastPaths, Scene2ComposeIsItsPlainForm) {
  MainData& m = main_data;
  for (const int z : {-127, -100, -3, 0, 40}) {  // the credits' and the title's range
    SCOPED_TRACE(z);
    m.zoom_factor = static_cast<std::int16_t>(z);
    m.sway_phase_1 = static_cast<std::int16_t>(random() % 256);
    m.sway_phase_2 = static_cast<std::int16_t>(random() % 256);
    scene2_credits_mapping();
    expect_same_frames(scene2_compose, scene2_compose_plain);
    scene2_title_mapping();
    expect_same_frames(scene2_compose, scene2_compose_plain);
  }
  // Runs of consecutive columns broken anywhere (a step whose sixteen columns all
  // follow one another is read whole), and rows that leave the picture (read
  // through the guard).
  for (int k = 0; k < 4; ++k) {
    int column = static_cast<int>(random() % FRAME_WIDTH);
    for (std::int16_t& x : zoom_x_table) {
      if (random() % 24 == 0) column = static_cast<int>(random() % FRAME_WIDTH);
      x = static_cast<std::int16_t>(column++ % FRAME_WIDTH);
    }
    for (std::uint16_t& y : zoom_y_table) y = static_cast<std::uint16_t>(k % 2 ? random() % 200 * 320 : random());
    expect_same_frames(scene2_compose, scene2_compose_plain);
  }
}

TEST_P(FastPaths, Scene3FeedbackFilterIsItsPlainForm) {
  for (int k = 0; k < 3; ++k) {
    random_wobble();
    expect_same_frames(feedback_filter, feedback_filter_plain);
  }
}

TEST_P(FastPaths, Scene3RefractionViewIsItsPlainForm) {
  MainData& m = main_data;
  for (int k = 0; k < 4; ++k) {
    m.ripple_phase_1 = static_cast<std::int16_t>(random() % 256);
    m.ripple_phase_2 = static_cast<std::int16_t>(random() % 256);
    m.scene_phase = static_cast<std::uint8_t>(k % 3);
    const Frame before = copy_of(pc::video_memory(), FRAME_BYTES);
    refraction_view();
    const Frame fast = copy_of(pc::video_memory(), FRAME_BYTES);
    std::memcpy(pc::video_memory(), before.data(), FRAME_BYTES);
    refraction_screen_plain();
    EXPECT_EQ(copy_of(pc::video_memory(), FRAME_BYTES), fast) << k;
  }
}

TEST_P(FastPaths, Scene4BackgroundPassIsItsPlainForm) {
  MainData& m = main_data;
  for (int k = 0; k < 4; ++k) {
    m.sway_phase_1 = static_cast<std::int16_t>(random() % 256);
    m.sway_phase_2 = static_cast<std::int16_t>(random() % 256);
    scene4_background_mapping();
    expect_same_frames(scene4_background_pass, scene4_background_pass_plain);
  }
}

// The mosaic waits for the retrace, so it runs inside the emulated PC.
std::int16_t mosaic_factor_now;
Frame mosaic_fast, mosaic_plain;
void present_both_ways() {
  const Frame back = copy_of(back_buffer, sizeof back_buffer);
  mosaic_present(mosaic_factor_now);
  mosaic_fast = copy_of(pc::video_memory(), FRAME_BYTES);
  std::memset(pc::video_memory(), 0, FRAME_BYTES);
  mosaic_present_plain(mosaic_factor_now);
  mosaic_plain = copy_of(pc::video_memory(), FRAME_BYTES);
  EXPECT_EQ(copy_of(back_buffer, sizeof back_buffer), back);  // only read
}

TEST_P(FastPaths, Scene5MosaicIsItsPlainForm) {
  // Every factor the song's rows give: sharp (one long copied run), coarse blocks
  // (repeated rows), and between.
  for (std::uint16_t row = 0; row <= 64; row += 3) {
    mosaic_factor_now = mosaic_factor(row);
    SCOPED_TRACE(mosaic_factor_now);
    world.run(present_both_ways, [](int, const pc::Snapshot&) { return true; });
    EXPECT_EQ(mosaic_fast, mosaic_plain);
  }
}

INSTANTIATE_TEST_SUITE_P(Fills, FastPaths, ::testing::Values(Fill::random, Fill::edges),
                         [](const auto& fill_case) { return fill_case.param == Fill::random ? "Random" : "Edges"; });

}  // namespace
}  // namespace quib
