#include "scenes/scene3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/packed_pixels.h"
#include "core/tables.h"
#include "fx2d/zoom.h"
#include "music/music.h"
#include "render3d/meshes.h"
#include "scenes/scenes.h"
#include "tests/render3d/show_fixture.h"

namespace quib {
namespace {

class Scene3 : public ShowFixture {
 protected:
  void SetUp() override {
    ShowFixture::SetUp();
    main_data.scene_phase = 0;  // as scene 1 leaves it
    sync_byte = 8;              // as scene 2's hand-over leaves it
  }
};

TEST_F(Scene3, TheObjectRecedesTo13400In55StepsAndStays) {
  const struct {
    std::int16_t start;
    std::uint16_t steps;
    std::int16_t depth;
  } cases[] = {
      {-2400, 1, -2600},   {-2400, 54, -13200}, {-2400, 55, -13400},
      {-2400, 80, -13400}, {-13400, 1, -13400}, {-13300, 1, -13400},  // one step past: held at -13400
      {100, 1, -13400},    {32767, 1, -13400},  {-20000, 1, -13400},  // unsigned compare: at once
      {-1, 1, -201},
  };
  for (const auto& c : cases) {
    main_data.scale_depth = c.start;
    scene3_recession(c.steps);
    EXPECT_EQ(main_data.scale_depth, c.depth) << c.start << " " << c.steps;
  }
  main_data.scale_depth = -2400;
  for (int k = 0; k < 55; ++k) scene3_recession(1);
  EXPECT_EQ(main_data.scale_depth, -13400);
  for (int k = 0; k < 10; ++k) scene3_recession(1);
  EXPECT_EQ(main_data.scale_depth, -13400);
}

TEST_F(Scene3, WaveStepsStopAt125InState0AndNeverFallBelow2Later) {
  MainData& m = main_data;
  for (int k = 0; k < 300; ++k) scene3_wave_steps(3);
  EXPECT_EQ(m.wobble_col_wave_step, 125);
  EXPECT_EQ(m.wobble_row_wave_step, 125);

  const struct {
    std::uint8_t phase;
    std::uint16_t row, steps;
    std::int16_t before, after;
  } cases[] = {
      {0, 30, 1, 125, 172},                      // first cue state seen: 178, then 6 per step
      {1, 30, 2, 100, 88},   {1, 30, 1, 5, 2},   // raised to 2
      {1, 30, 9, 2, 2},      {1, 1, 1, 2, 172},  // the first row of a pattern: 178 again
      {1, 30, 1000, 178, 2},
  };
  m.scene3_state = 1;
  for (const auto& c : cases) {
    m.scene_phase = c.phase;
    song_row = c.row;
    m.wobble_col_wave_step = m.wobble_row_wave_step = c.before;
    scene3_wave_steps(c.steps);
    EXPECT_EQ(m.wobble_col_wave_step, c.after) << c.before << " " << c.steps;
    EXPECT_EQ(m.wobble_row_wave_step, c.after);
    EXPECT_EQ(m.scene_phase, 1);
  }
}

TEST_F(Scene3, TheFilterStepsColoursUpAndWraps63To0) {
  // A source of 63 everywhere: (63 + 63 + 63 + w) >> 2, plus 1, where w is the filtered
  // pixel above-right (0 above row 0). Down column 0 the pixels run 48, 60, 63, then
  // 63 + 63 + 63 + 63 wraps to 0, and the cycle starts again.
  std::memset(back_buffer, 63, sizeof back_buffer);
  std::memset(work_buffer, 17, sizeof work_buffer);
  build_wobble_tables();
  feedback_filter();
  const std::uint8_t column0[] = {48, 60, 63, 0, 48, 60, 63, 0};
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(work_buffer[r * 320 + k], column0[r]) << r;
  EXPECT_EQ(work_buffer[316], 60);  // row 0's last group reads row 0's first: 48
}

// The filter against its plain arithmetic, group by group in row order, with source
// offsets that wrap at 65536 (the words read across the buffer's end, the pixels
// 322 and 1 back across its start) and pixels up to 255, whose sums carry.
TEST_F(Scene3, TheFilterIsItsPlainArithmeticAlsoWhereItsOffsetsWrap) {
  std::uint32_t seed = 11;
  for (std::uint8_t& p : back_buffer) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<std::uint8_t>(seed >> 16);
  }
  const std::uint16_t columns[] = {0, 1, 2, 3, 321, 322, 323, 65532, 65533, 65534, 65535};
  for (int g = 0; g < 80; ++g) wobble_col_table[g] = static_cast<std::uint16_t>(g * 811);
  for (int k = 0; k < 11; ++k) wobble_col_table[k * 7] = columns[k];
  for (int r = 0; r < 200; ++r) wobble_row_table[r] = static_cast<std::uint16_t>(r % 3 == 0 ? 0 : r * 327);
  std::vector<std::uint8_t> expected(sizeof work_buffer, 17);
  const auto word_at = [](std::uint16_t o) {
    std::uint32_t w = 0;
    for (int k = 0; k < 4; ++k) w |= std::uint32_t{back_buffer[(o + k) & 0xFFFF]} << (8 * k);
    return w;
  };
  for (int r = 0; r < 200; ++r)
    for (int g = 0; g < 80; ++g) {
      const int right = g == 79 ? r * 320 : (r - 1) * 320 + 4 * (g + 1);
      std::uint32_t above_right = 0;
      if (g == 79 || r > 0) std::memcpy(&above_right, expected.data() + right, 4);
      const std::uint16_t s = wobbled_offset(r, g);
      const std::uint32_t sum = word_at(s) + word_at(static_cast<std::uint16_t>(s - 322)) +
                                word_at(static_cast<std::uint16_t>(s - 1)) + above_right;
      const std::uint32_t w = ((sum >> 2) + 0x01010101u) & 0x3F3F3F3Fu;
      std::memcpy(expected.data() + r * 320 + 4 * g, &w, 4);
    }
  std::memset(work_buffer, 17, sizeof work_buffer);
  feedback_filter();
  EXPECT_EQ(std::vector<std::uint8_t>(work_buffer, work_buffer + sizeof work_buffer), expected);
}

// Sixteen pixels at a time, each word is still averaged as one word: pixels of 128
// and more carry into their neighbours as they do in a single word.
TEST_F(Scene3, RefractionAveragesEachGroupAsOneWordCarriesIncluded) {
  MainData& m = main_data;
  m.scene3_state = 4;
  m.scene_phase = 1;
  m.caption_slot = 0;
  m.caption_anchor[0] = 170 * 320;
  const std::uint8_t source = 201;  // the same in every pixel the view can read
  for (int r = 0; r < 200; ++r) std::memset(picture + r * 320, source, 320);
  // First pixels of 32..63: d = 0..15 rows down, inside the picture for rows 20..130.
  for (int o = 0; o < FRAME_BYTES; ++o)
    work_buffer[o] = static_cast<std::uint8_t>(o % 4 == 0 ? 32 + o % 29 : 128 + (o * 5) % 128);
  refraction_view();
  const std::uint32_t s = source * 0x01010101u;
  for (int r = 20; r <= 130; ++r)
    for (int g = 0; g < 80; ++g) {
      const int o = r * 320 + 4 * g;
      const std::uint32_t t = average_packed(s, load_packed(work_buffer + o));
      ASSERT_EQ(load_packed(screen() + o), average_packed(t, s)) << r << " " << g;
    }
}

TEST_F(Scene3, RefractionDisplacesByTheFirstFeedbackPixelOfEachGroup) {
  MainData& m = main_data;
  m.scene3_state = 4;
  m.scene_phase = 1;
  m.ripple_phase_1 = 52;  // (52 + 4 + 200) AND 255 = 0: wave 128, row 100 reads source row 100
  m.caption_slot = 0;
  m.caption_anchor[0] = 170 * 320;  // the caption far below the rows looked at
  for (int r = 0; r < 200; ++r) std::memset(picture + r * 320, r & 63, 320);
  std::memset(work_buffer, 0, sizeof work_buffer);
  std::memset(work_buffer + 100 * 320 + 40, 32, 4);  // group 10: d = 0
  std::memset(work_buffer + 100 * 320 + 200, 0, 4);  // group 50: d = -16
  work_buffer[100 * 320 + 240] = 0;                  // group 60: only the first pixel counts
  std::memset(work_buffer + 100 * 320 + 241, 40, 3);
  refraction_view();
  const auto shown = [](int s, int w) {
    const int t = (s + w) >> 1;
    return (t + s) >> 1;
  };
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(screen()[100 * 320 + 40 + k], shown(100 & 63, 32)) << k;  // its own row
    EXPECT_EQ(screen()[100 * 320 + 200 + k], shown(84 & 63, 0)) << k;   // 16 rows higher
  }
  EXPECT_EQ(screen()[100 * 320 + 241], shown(84 & 63, 40));
  EXPECT_EQ(m.scene_phase, 2);  // the whole picture copied into the module memory once
  EXPECT_EQ(module_memory[199 * 320], 199 & 63);
  EXPECT_EQ(m.wobble_col_wave_step, 2);
}

TEST_F(Scene3, CuesMoveThroughTheStatesOnlyAfterCue7) {
  MainData& m = main_data;
  const struct {
    std::uint8_t cue;
    std::uint16_t state;
  } sequence[] = {{8, 0}, {9, 0}, {7, 1}, {6, 1}, {8, 2}, {9, 3}, {10, 4}, {8, 2}, {11, 5}, {7, 5}};
  for (const auto& s : sequence) {
    sync_byte = s.cue;
    scene3_states();
    EXPECT_EQ(m.scene3_state, s.state) << int{s.cue};
  }
}

TEST_F(Scene3, TheObjectFlashesOnMultiplesOfTheDivisorAndOnRow1) {
  MainData& m = main_data;
  const struct {
    std::uint16_t state, divisor, row;
    bool drawn;
  } cases[] = {{1, 12, 24, true}, {1, 12, 25, false}, {1, 12, 1, true},
               {1, 1, 37, true},  {5, 1, 1, false},   {0, 12, 0, true}};
  std::memset(texture, 33, sizeof texture);
  for (const auto& c : cases) {
    m.scene3_state = c.state;
    m.flash_divisor = c.divisor;
    song_row = c.row;
    m.wobble_scale = 90;
    std::memset(back_buffer, 0, sizeof back_buffer);
    scene3_flash();
    int drawn = 0;
    for (int o = 0; o < FRAME_BYTES; ++o) drawn += back_buffer[o] != 0;
    EXPECT_EQ(drawn > 0, c.drawn) << c.state << " " << c.divisor << " " << c.row;
    EXPECT_EQ(m.wobble_scale, c.drawn ? 90 : 118);  // without the object the mapping springs back
  }
}

TEST_F(Scene3, SongOrder30HandsOverToTheLandscape) {
  MainData& m = main_data;
  for (int i = 0; i < FRAME_BYTES; ++i) picture[i] = static_cast<std::uint8_t>(i * 7 % 43);
  texture[5 * 256 + 200] = 77;
  song_order = 30;
  scene_3();  // one frame, then the hand-over
  for (int r = 0; r < 128; ++r)
    for (int c = 0; c < 128; ++c) ASSERT_EQ(texture[r * 256 + c], picture[(65 + r) * 320 + 100 + c]) << r << " " << c;
  EXPECT_EQ(texture[5 * 256 + 200], 77);
  EXPECT_EQ(std::memcmp(working_mesh, landscape_grid(), LANDSCAPE_BYTES), 0);
  EXPECT_EQ(mesh_pointers.faces, working_mesh + 4 + 6 * 961);
  EXPECT_EQ(mesh_pointers.normals, working_mesh + 4 + 6 * 961 + 8 * 900);
  EXPECT_EQ(m.zoom_factor, -128);
  EXPECT_EQ(m.wobble_col_wave_step, 1);
  EXPECT_EQ(m.wobble_row_wave_step, 1);
  EXPECT_EQ(m.last_order, 30);
  EXPECT_EQ(m.centre_x, 160);
  EXPECT_EQ(m.centre_y, 100);
  EXPECT_EQ(m.scale_depth, -120);
  EXPECT_EQ(m.caption_slot, 0);
  EXPECT_EQ(m.caption_first_char, 0);
}

TEST_F(Scene3, TheFlashDivisorFallsOnRowsOfEightDownTo1) {
  MainData& m = main_data;
  const struct { std::uint16_t row, before, after; } cases[] = {{8, 12, 11}, {9, 12, 12}, {0, 2, 1}, {16, 1, 1}};
  for (const auto& c : cases) {
    song_row = c.row;
    m.flash_divisor = c.before;
    scene3_flash_divisor();
    EXPECT_EQ(m.flash_divisor, c.after) << c.row;
  }
}

}  // namespace
}  // namespace quib
