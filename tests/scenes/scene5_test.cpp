// Scene 5 frame by frame: the mosaic's two passes at their sharpest and coarsest, one
// caption cell per change of song position, the fade and the end, and the end when
// the last row is missed.
#include "scenes/scene5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/palette.h"
#include "scenes/scenes.h"
#include "tests/render3d/landscape_world.h"

namespace quib {
namespace {

using testing::LandscapeWorld;

constexpr int LAST_CELL = 16 * 11;  // "THANK YOU. "

class Scene5 : public ::testing::Test {
 protected:
  void SetUp() override {
    // As scene 4's hand-over leaves it.
    m.spin_angle = 0;
    m.map_angle = 0;
    m.scale_depth = -50;
    m.caption_first_char = 0;
    m.last_order = 38;
    song_order = 38;
  }
  void at_position(std::uint16_t order, std::uint16_t row, int caption_cell) {
    song_order = m.last_order = order;
    song_row = row;
    m.caption_first_char = static_cast<std::int16_t>(11 * caption_cell);
  }
  // Run lengths along screen row y (or down screen column x).
  static std::vector<int> runs(const pc::Snapshot& s, bool along_row, int line) {
    std::vector<int> out;
    const int n = along_row ? 320 : 200;
    auto at = [&](int i) { return along_row ? s.pixels[line * 320 + i] : s.pixels[i * 320 + line]; };
    for (int i = 0; i < n; ++i) {
      if (i == 0 || at(i) != at(i - 1)) out.push_back(0);
      ++out.back();
    }
    return out;
  }

  LandscapeWorld world;
  MainData& m = main_data;
};

TEST(Scene5Mosaic, TheBlockSizeFollowsThePatternsRows) {
  const struct {
    std::uint16_t row;
    int factor;
  } cases[] = {{1, -8}, {2, -13}, {24, -123}, {25, -128}, {32, -128}, {39, -128}, {40, -123}, {63, -8}, {64, -3}};
  for (const auto& c : cases) EXPECT_EQ(mosaic_factor(c.row), c.factor) << "row " << c.row;
}

TEST_F(Scene5, AtFactorMinus128ThePassesReproduceTheFrameButColumn319RepeatsColumn318) {
  at_position(38, 30, 0);
  LandscapeWorld::move_landscape_off_screen();
  for (int o = 0; o < FRAME_BYTES; ++o) picture[o] = static_cast<std::uint8_t>(o % 320 + o / 320 * 7);
  std::vector<std::uint8_t> composed(FRAME_BYTES);
  world.run(scene_5, [&](int frame, const pc::Snapshot& s) {
    EXPECT_EQ(m.zoom_factor, -128);
    if (frame == 2) {  // the screen shows frame 1, composed (caption included) as saved
      int differing = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          const int shown_from = x < 319 ? x : 318;
          differing += s.pixels[y * 320 + x] != composed[y * 320 + shown_from];
        }
      EXPECT_EQ(differing, 0);
    }
    std::memcpy(composed.data(), back_buffer, FRAME_BYTES);
    return frame < 2;
  });
}

TEST_F(Scene5, AtFactorMinus3TheScreenComesInTheBlocksOfTheMosaic) {
  struct Case {
    const char* name;
    bool along_row;
    int line;
    std::vector<int> blocks;
  };
  const Case cases[] = {
      // The left 73 columns all show source column 0.
      {"columns", true, 100, {73, 43, 43, 42, 43, 43, 33}},
      {"rows", false, 250, {14, 43, 43, 42, 43, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    at_position(40, 64, 2);
    LandscapeWorld::move_landscape_off_screen();
    // Each pixel is its source column (or row): blocks show as runs of one value.
    for (int o = 0; o < FRAME_BYTES; ++o) picture[o] = static_cast<std::uint8_t>(c.along_row ? o % 320 : o / 320);
    world.run(scene_5, [&](int frame, const pc::Snapshot& s) {
      EXPECT_EQ(m.zoom_factor, -3);
      if (frame == 2) {
        EXPECT_EQ(runs(s, c.along_row, c.line), c.blocks);
        EXPECT_EQ(s.pixels[c.along_row ? c.line * 320 : c.line], 0);  // source column / row 0
      }
      return frame < 2;
    });
  }
}

// The mosaic as two passes through work_buffer, each zoom as stated: source column
// (16-bit f x (col - 158)) >> 7 + 160 and row (f x (row - 99)) >> 7 + 100, 0 outside
// the frame; first by 16384 / f from back_buffer, then by f.
std::vector<std::uint8_t> two_pass_mosaic(std::int16_t f) {
  const auto zoom = [](const std::uint8_t* from, std::uint8_t* to, std::int16_t factor) {
    for (int row = 0; row < 200; ++row)
      for (int col = 0; col < 320; ++col) {
        int x = (static_cast<std::int16_t>(factor * (col - 158)) >> 7) + 160;
        int y = (static_cast<std::int16_t>(factor * (row - 99)) >> 7) + 100;
        if (x < 0 || x >= 320) x = 0;
        if (y < 0 || y >= 200) y = 0;
        to[row * 320 + col] = from[y * 320 + x];
      }
  };
  std::vector<std::uint8_t> middle(64000), screen(64000);
  zoom(back_buffer, middle.data(), static_cast<std::int16_t>(16384 / f));
  zoom(middle.data(), screen.data(), f);
  return screen;
}

std::int16_t presented_factor;
void present_twice() {
  mosaic_present(presented_factor);
  mosaic_present(presented_factor);
}

// For every factor the song's rows give: the one pass shows what the two passes
// show, and it reads back_buffer only where mosaic_seen_pixels says (every other
// pixel changed, the screen stays the same).
TEST_F(Scene5, TheMosaicShowsTheTwoZoomsAndReadsOnlyTheSeenPixels) {
  for (std::uint16_t song_row_now = 0; song_row_now <= 64; ++song_row_now) {
    const std::int16_t f = mosaic_factor(song_row_now);
    SCOPED_TRACE(f);
    for (int o = 0; o < 64000; ++o) back_buffer[o] = static_cast<std::uint8_t>(o * 7 + o / 320 * 3 + f);
    const std::vector<std::uint8_t> expected = two_pass_mosaic(f);
    SeenPixels seen;
    mosaic_seen_pixels(f, seen);
    std::vector<bool> column_seen(320, !seen.few_columns);
    for (int i = 0; i < seen.column_count; ++i) column_seen[seen.column_list[i]] = true;
    for (int o = 0; o < 64000; ++o)
      if (!seen.row[o / 320] || !column_seen[o % 320]) back_buffer[o] = static_cast<std::uint8_t>(~back_buffer[o]);
    presented_factor = f;
    world.run(present_twice, [&](int frame, const pc::Snapshot& s) {
      if (frame < 2) return true;
      EXPECT_EQ(std::memcmp(s.pixels.data(), expected.data(), 64000), 0);
      return false;
    });
  }
}

TEST_F(Scene5, TheCaptionAdvancesOneCellPerChangeHoweverFarTheSongMoved) {
  struct Case {
    const char* name;
    int first_order, first_cell;
    std::vector<int> orders;  // song_order seen by frames 1, 2, ...
    std::vector<int> cells;   // the caption cell each of them draws
  };
  const Case cases[] = {
      {"jumps", 38, 0, {38, 38, 41, 41, 42, 50}, {0, 0, 1, 1, 2, 3}},
      // A song longer than the greetings: the caption stays on its last cell.
      {"past the last cell", 53, 15, {53, 54, 55, 56, 57}, {15, 16, 16, 16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    at_position(static_cast<std::uint16_t>(c.first_order), 30, c.first_cell);
    song_order = static_cast<std::uint16_t>(c.orders[0]);
    world.run(scene_5, [&](int frame, const pc::Snapshot&) {
      const auto k = static_cast<std::size_t>(frame - 1);
      EXPECT_EQ(m.caption_first_char, 11 * c.cells[k]) << "frame " << frame;
      if (k + 1 == c.orders.size()) return false;
      song_order = static_cast<std::uint16_t>(c.orders[k + 1]);
      return true;
    });
  }
}

TEST_F(Scene5, TheLastPositionFadesTheRampAndItsLastRowBlacksItAndEndsTheShow) {
  load_ramp_palette();
  at_position(54, 47, 16);
  // song_row from each frame's retrace on: the fade after showing reads it.
  const std::uint16_t rows[] = {48, 56, 63, 64};
  const int levels[] = {16, 8, 1};  // seen on the next frame's screen
  int frames = 0;
  const auto end = world.run(scene_5, [&](int frame, const pc::Snapshot& s) {
    frames = frame;
    if (frame >= 2) {
      const int level = levels[frame - 2];
      for (int i = 0; i < 3 * 96; ++i) EXPECT_EQ(s.dac[i], ramp_palette[i] * level / 16) << "level " << level;
    } else {
      EXPECT_EQ(std::memcmp(s.dac.data(), ramp_palette.data(), 3 * 96), 0);  // row 47: not yet
    }
    song_row = rows[frame - 1];
    return true;
  });
  EXPECT_EQ(end, LandscapeWorld::End::program_ended);
  EXPECT_EQ(frames, 4);
  const auto& dac = world.machine.vga().dac;
  for (std::size_t i = 0; i < dac.size(); ++i) ASSERT_EQ(dac[i], 0) << "component " << i;
  EXPECT_EQ(world.host.printed, "this was quib by morvane first presented at the ombra 9.\n");
}

TEST_F(Scene5, AMissedLastRowEndsTheShowOnceTheSongHasWrapped) {
  struct Case {
    const char* name;
    std::uint16_t order, row;  // the last the scene saw before the music wrapped
    int cell;                  // the caption cell shown then
  };
  const Case cases[] = {{"in the last position", 54, 63, 16}, {"before it", 53, 60, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LandscapeWorld fresh;
    load_ramp_palette();
    at_position(c.order, c.row, c.cell);
    int frames = 0;
    const auto end = fresh.run(scene_5, [&](int frame, const pc::Snapshot&) {
      frames = frame;
      song_order = 1;  // the first position again
      song_row = 1;
      return frame < 5;
    });
    EXPECT_EQ(end, LandscapeWorld::End::program_ended);
    EXPECT_EQ(frames, 2);                        // the first frame that sees the wrap shows and ends
    EXPECT_EQ(m.caption_first_char, LAST_CELL);  // one further at most, never past the last
    const auto& dac = fresh.machine.vga().dac;
    for (std::size_t i = 0; i < dac.size(); ++i) ASSERT_EQ(dac[i], 0) << "component " << i;
    EXPECT_EQ(fresh.host.printed, "this was quib by morvane first presented at the ombra 9.\n");
  }
}

}  // namespace
}  // namespace quib
