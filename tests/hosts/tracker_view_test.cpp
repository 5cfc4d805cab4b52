// The tracker view's drawing: a picture brought up to date from any earlier one is
// the picture drawn afresh, a voice's meter reading, and the overlay burnt into a
// video picture.
#include "hosts/tracker_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "hosts/overlay_burn.h"

namespace pc {
namespace {

TrackerViewState state_at(int row, int tick) {
  TrackerViewState s;
  s.playing = true;
  s.song_position = 13;
  s.song_positions = 54;
  s.row = row;
  s.tick = tick;
  s.speed = 2;
  s.ticks_per_second = 45;
  s.first_row = std::max(0, row - 8);
  s.row_count = std::min(63, row + 8) - s.first_row + 1;
  for (int r = 0; r < s.row_count; ++r)
    for (int c = 0; c < TRACKER_CHANNELS; ++c)
      if ((s.first_row + r + c) % 4 == 0) s.cells[r][c] = {(s.first_row + r) % 36, c + 1, 0xC, 0x40 - r};
  s.sync_byte = static_cast<std::uint8_t>(row % 12);
  s.cue = row % 2 == 0 ? "EC8 quarter" : "EC9 half";
  s.scene = 3;
  s.scene_name = "feedback";
  s.scene_values[0] = {"state", row % 6};
  s.scene_value_count = 1;
  for (int c = 0; c < TRACKER_CHANNELS; ++c) s.levels[c] = ((row + c) % 5) / 4.0;
  s.heard_channels = row % 3 == 0 ? 0b101u : ~0u;
  s.time = machine_ns{row} * 44'444'444;
  s.retrace = row * 3;
  return s;
}

// The pixel rows where two pictures of the view differ.
std::vector<int> rows_differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::vector<int> rows;
  const std::size_t row_bytes = std::size_t{TRACKER_VIEW_WIDTH} * 3;
  for (int y = 0; y < TRACKER_VIEW_HEIGHT; ++y)
    if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(y * row_bytes),
                    a.begin() + static_cast<std::ptrdiff_t>((y + 1) * row_bytes),
                    b.begin() + static_cast<std::ptrdiff_t>(y * row_bytes)))
      rows.push_back(y);
  return rows;
}

TEST(TrackerView, BroughtUpToDateItIsThePictureDrawnAfreshAndSaysWhichLinesChanged) {
  // Rows that scroll, rows at the pattern's ends, bars that grow and shrink,
  // channels muted and heard again, and the music not yet begun; in both orders.
  std::vector<TrackerViewState> states = {TrackerViewState{}, state_at(0, 0),  state_at(0, 1),  state_at(1, 0),
                                          state_at(9, 0),     state_at(33, 1), state_at(63, 0), state_at(62, 1)};
  for (const TrackerView::Order order : {TrackerView::Order::rgba, TrackerView::Order::bgra}) {
    TrackerView running(order);
    std::vector<std::uint8_t> before = running.rgb();
    for (const TrackerViewState& s : states) {
      const TrackerView::ChangedLines lines = running.draw(s);
      TrackerView fresh;
      fresh.draw(s);
      const std::vector<std::uint8_t> after = running.rgb();
      ASSERT_EQ(after, fresh.rgb()) << "row " << s.row << " tick " << s.tick;
      // A window uploads only the lines said to have changed.
      for (const int y : rows_differing(before, after))
        EXPECT_NE(lines >> (y / TrackerView::LINE_HEIGHT) & 1u, 0u) << "pixel row " << y << " at row " << s.row;
      before = after;
    }
  }
}

TEST(TrackerView, ItsWindowOrderIsItsImageOrderWithRedAndBlueSwapped) {
  TrackerView image(TrackerView::Order::rgba), window(TrackerView::Order::bgra);
  image.draw(state_at(20, 1));
  window.draw(state_at(20, 1));
  const std::size_t bytes = std::size_t{TRACKER_VIEW_WIDTH} * TRACKER_VIEW_HEIGHT * 4;
  std::vector<std::uint8_t> swapped(window.pixels(), window.pixels() + bytes);
  for (std::size_t i = 0; i < bytes; i += 4) std::swap(swapped[i], swapped[i + 2]);
  EXPECT_TRUE(std::equal(swapped.begin(), swapped.end(), image.pixels()));
  EXPECT_EQ(image.rgb(), window.rgb());
}

TEST(TrackerView, DrawsThePlayingRowInItsOwnColourAndTheRestOfTheRowsAround) {
  TrackerView view;
  const TrackerViewState s = state_at(2, 0);
  view.draw(s);
  const std::vector<std::uint8_t> rgb = view.rgb();
  // The left edge of each line: the playing row's paper is its own; the rows around
  // it, the rows before the pattern's start and the line under them share one.
  auto pixel = [&](int line) {
    const std::size_t at = 3u * static_cast<std::size_t>(line * 16 * 640);
    return std::vector<std::uint8_t>(rgb.begin() + static_cast<std::ptrdiff_t>(at),
                                     rgb.begin() + static_cast<std::ptrdiff_t>(at + 3));
  };
  const int playing_line = 7 + 8;
  EXPECT_NE(pixel(playing_line), pixel(playing_line + 1));
  EXPECT_EQ(pixel(playing_line + 1), pixel(playing_line - 1));
  EXPECT_EQ(pixel(7), pixel(playing_line + 1));
  EXPECT_EQ(pixel(24), pixel(playing_line + 1));
}

TEST(TrackerView, ChannelLevelSpansTheTop48DecibelsOfAPlayingVoice) {
  struct Case {
    Gf1VoiceLevel voice;
    double level;
  } cases[] = {{{0xFFF, true}, 1.0}, {{0xFFF - 1024, true}, 0.5}, {{0xFFF - 2048, true}, 0.0},
               {{0x100, true}, 0.0}, {{0xFFF, false}, 0.0},       {{0xFFF - 256, true}, 0.875}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(channel_level(c.voice), c.level) << std::hex << c.voice.volume;
}

TEST(OverlayBurn, MixesByAlphaInBlocksAndCutsAtThePicture) {
  // A 2 x 1 image: opaque red, then transparent; scaled by 2 at (3, 1) on 4 x 4.
  const std::uint8_t image[] = {255, 0, 0, 255, 0, 255, 0, 0};
  std::vector<std::uint8_t> rgb(4 * 4 * 3, 10);
  std::uint8_t* planes[] = {rgb.data()};
  const int strides[] = {12};
  burn_overlay({image, 2, 1}, 2, 3, 1, planes, strides, 4, 4, false);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool red = x == 3 && (y == 1 || y == 2);
      const std::uint8_t* p = &rgb[static_cast<std::size_t>(3 * (4 * y + x))];
      EXPECT_EQ(p[0], red ? 255 : 10) << x << "," << y;
      EXPECT_EQ(p[1], red ? 0 : 10) << x << "," << y;
    }
  }
}

TEST(OverlayBurn, InYuvWhiteAndBlackAreTheLimitedRangesEnds) {
  const std::uint8_t image[] = {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 128, 0, 0, 0, 128};
  std::vector<std::uint8_t> y(4 * 2, 100), u(2, 100), v(2, 100);
  std::uint8_t* planes[] = {y.data(), u.data(), v.data()};
  const int strides[] = {4, 2, 2};
  burn_overlay({image, 4, 1}, 1, 0, 0, planes, strides, 4, 2, true);
  EXPECT_EQ(y[0], 235);
  EXPECT_EQ(y[1], 16);
  EXPECT_EQ(y[2], (235 * 128 + 100 * 127 + 127) / 255);
  EXPECT_EQ(y[4], 100);  // the image's one row covers the first picture row only
  EXPECT_EQ(u[0], 128);  // grey has no colour
  EXPECT_EQ(v[0], 128);
}

}  // namespace
}  // namespace pc
