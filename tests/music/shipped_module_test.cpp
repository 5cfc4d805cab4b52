// The module the program carries: what the loader makes of it, where its samples
// land on the card, and when each song position starts while it plays.
#include <gtest/gtest.h>

#include <algorithm>

#include "music/music_data.h"
#include "tests/music/music_fixture.h"

namespace quib::test {
namespace {

class ShippedModule : public MusicTest {
 protected:
  void load_shipped(std::uint16_t gf1_base) {
    boot(gf1_base);
    music_init();
    music_rewind();
    music_load();
  }
};

TEST_F(ShippedModule, LoadsAsSixChannelsWithItsSamplesBackToBackOnTheCard) {
  load_shipped(0x220);
  EXPECT_EQ(music_data.channel_count, 6);
  EXPECT_EQ(music_data.volume_scale, 48);
  EXPECT_EQ(music_data.song_length, 54);
  EXPECT_EQ(music_data.restart_position, 127);
  const std::uint8_t orders[54] = {12, 13, 13, 13, 14, 6, 7, 6, 8, 7,  9,  10, 11, 0,  1,  2,  3,  0,
                                   1,  2,  3,  4,  4,  5, 5, 4, 4, 5,  5,  15, 16, 15, 17, 16, 18, 10,
                                   11, 0,  1,  2,  3,  0, 1, 2, 3, 15, 16, 15, 17, 16, 18, 10, 11, 19};
  for (int i = 0; i < 128; ++i) EXPECT_EQ(music_data.order_table[i], i < 54 ? orders[i] : 0) << "position " << i;
  const std::uint32_t addresses[6] = {0, 11'119, 24'838, 26'971, 29'104, 31'237};
  for (int s = 0; s < 6; ++s) EXPECT_EQ(music_data.sample_info[s].card_address, addresses[s]) << "sample " << s + 1;
  EXPECT_EQ(music_data.card_write_address, 33'370u);
  for (int s = 6; s < SAMPLE_COUNT; ++s) EXPECT_EQ(music_data.sample_info[s].length, 0) << "sample " << s + 1;
  for (int s = 0; s < 2; ++s) {  // looping to their ends
    const SampleInfo& info = music_data.sample_info[s];
    EXPECT_GT(info.loop_length, 2);
    EXPECT_EQ(info.loop_start + info.loop_length, info.length);
    EXPECT_EQ(info.volume, 64);
  }
  for (int s = 2; s < 6; ++s) {  // one-shots, a little flat
    const SampleInfo& info = music_data.sample_info[s];
    EXPECT_LE(info.loop_length, 2);
    EXPECT_EQ(info.finetune, 12);
    EXPECT_EQ(info.volume, 57);
  }
  // The whole module was read: the stream stands on the image's unused last byte.
  EXPECT_EQ(music_data.read_cursor, MODULE_IMAGE_BYTES - 1);
}

TEST_F(ShippedModule, PositionsStartOnTheTimelineTheScenesExpect) {
  // When each position starts (seconds, to 10 ms), from the module's timeline.
  const double starts[54] = {0.00,   3.13,   5.98,   8.82,   11.67,  14.51,  17.36,  20.20,  23.04,  25.89,  28.73,
                             31.58,  34.42,  37.27,  40.11,  42.95,  45.80,  48.64,  51.49,  54.33,  57.18,  60.02,
                             62.87,  65.71,  68.56,  71.40,  74.24,  77.09,  79.93,  82.78,  85.62,  88.47,  91.31,
                             94.16,  97.00,  99.84,  102.69, 105.53, 108.38, 111.22, 114.07, 116.91, 119.75, 122.60,
                             125.44, 128.29, 131.13, 133.98, 136.82, 139.67, 142.51, 145.35, 148.20, 151.04};
  load_shipped(0);
  music_start();
  std::vector<double> started;  // milliseconds (interrupts) after the first tick
  std::uint32_t ms = 0, first_tick_ms = 0;
  std::uint16_t last_order = 0;
  machine->after_timer_interrupt = [&] {
    ++ms;
    if (song_order != last_order) {
      if (started.empty()) first_tick_ms = ms;
      started.push_back(ms - first_tick_ms);
      last_order = song_order;
    }
  };
  run_ms(158'000);
  ASSERT_GE(started.size(), 54u);
  for (int k = 0; k < 54; ++k)
    EXPECT_NEAR(started[static_cast<std::size_t>(k)] / 1000.0, starts[k], 0.011) << "position " << k;
  // The last position ends with the song, some 157 s in, where position 0 comes round again.
  ASSERT_GE(started.size(), 55u);
  EXPECT_NEAR(started[54] / 1000.0, 157.3, 0.1);
}

TEST_F(ShippedModule, CueMarksStandWhereTheScenesLookForThem) {
  struct Mark {
    int position, row, value;
    bool operator==(const Mark&) const = default;
  };
  std::vector<Mark> expected;
  for (int position = 1; position <= 4; ++position) {
    const int poem[][2] = {{0, 2}, {12, 1}, {14, 0}, {24, 1}, {26, 0}, {36, 1}, {38, 0}, {48, 1}, {50, 0}, {56, 2}};
    for (const auto& [row, value] : poem) expected.push_back({position, row, value});
    if (position == 4)
      for (int row = 57; row < 64; ++row) expected.push_back({4, row, 1});
  }
  for (int position = 5; position <= 10; ++position) expected.push_back({position, 0, 4});
  for (int position : {11, 35, 51}) expected.push_back({position, 0, 5});
  for (int position : {13, 17, 37, 41}) expected.push_back({position, 0, 7});
  for (int position : {16, 20, 40, 44}) {
    expected.push_back({position, 48, 8});
    expected.push_back({position, 56, 9});
  }
  for (int position : {21, 22, 25, 26}) expected.push_back({position, 0, 10});
  std::sort(expected.begin(), expected.end(), [](const Mark& a, const Mark& b) {
    return a.position != b.position ? a.position < b.position : a.row < b.row;
  });

  load_shipped(0);
  music_start();
  // Every mark is taken and acknowledged with a value the module never sets, so
  // each one shows, also when it repeats the value before it.
  std::vector<Mark> seen;
  machine->after_timer_interrupt = [&] {
    if (sync_byte != 0xFF && !(seen.empty() && sync_byte == 0)) {
      seen.push_back({song_order - 1, song_row - 1, sync_byte});
      sync_byte = 0xFF;
    }
  };
  run_ms(157'000);
  EXPECT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size() && i < expected.size(); ++i)
    EXPECT_EQ(seen[i], expected[i]) << i << ": seen position " << seen[i].position << " row " << seen[i].row
                                    << " value " << seen[i].value << ", expected position " << expected[i].position
                                    << " row " << expected[i].row << " value " << expected[i].value;
}

}  // namespace
}  // namespace quib::test
