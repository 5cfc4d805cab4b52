// Studying the show: channels left out of the sound change nothing that is seen or
// when, and the channels written one a file (--wav-stems) follow the module's notes
// and add up to the full mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/assets/module_cells.h"
#include "tests/e2e/expected_outputs.h"
#include "tests/e2e/whole_show_run.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

constexpr pc::machine_ns MUTED_STRETCH = 45 * pc::NS_PER_SECOND;  // scenes 1 to 3

TEST(Studying, MutedChannelsAndAWatchedViewLeaveEveryFrameAndSceneStartAsExpected) {
  const std::vector<std::uint64_t> expected = read_frame_hashes(expected_folder() / FRAMES_FILE);
  const std::vector<TimelineMark> expected_marks = scene_and_end_marks(read_text(expected_folder() / TIMELINE_FILE));
  for (const std::uint32_t heard : {~0b1010u, 0b100u, 0u}) {  // --mute 2,4; --solo 3; nothing heard
    SCOPED_TRACE("heard voices " + std::to_string(heard));
    const ShowRun run = run_whole_show({.esc_at = MUTED_STRETCH, .heard_voices = heard, .watch_view = true});
    EXPECT_EQ(run.fault, "");
    EXPECT_GT(run.views_playing, 1000);
    // Every frame before the Esc, and every scene start, as the whole show's.
    std::size_t compared = 0;
    for (std::size_t i = 0; i < run.frame_hashes.size() && run.frame_times[i] < MUTED_STRETCH; ++i, ++compared)
      ASSERT_EQ(run.frame_hashes[i], expected.at(i)) << "retrace " << i + 1;
    EXPECT_GT(compared, 3000u);
    const std::vector<TimelineMark> marks = scene_and_end_marks(run);
    ASSERT_GE(marks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(marks[i], expected_marks[i]) << "scene " << i + 1;
  }
}

// When each song position began, from the expected timeline's order events.
std::vector<std::int64_t> position_starts_ms() {
  const std::string timeline = read_text(expected_folder() / TIMELINE_FILE);
  std::vector<std::int64_t> starts;
  for (std::size_t at = timeline.find("\"event\":\"order\""); at != std::string::npos;
       at = timeline.find("\"event\":\"order\"", at + 1))
    starts.push_back(std::atoll(timeline.c_str() + timeline.find("\"t_ms\":", at) + 7));
  return starts;
}

// A stretch of one channel by the module: its row's start and whether the channel
// starts a note there, or has been idle long enough that its voice must be silent.
struct Stretch {
  std::int64_t from_ms;
  int channel;
  bool sounds;
};

// Positions 1 to 52 play at speed 2 and 45 ticks a second: a row every 2 / 45 s.
// (Position 0 speeds up row by row and position 53 slows down; their notes count as
// played at the end of position 0.) A one-shot sample (3 to 6) lasts at most 0.52 s
// at the module's lowest note; a looping one (1 or 2) plays until the next note or
// a C00, which leaves it some 60 dB down. Tone portamento and EDx start no note.
std::vector<Stretch> stretches_by_the_module() {
  constexpr int ORDER_START = 1084 - 4 - 128;  // the order table, before the signature
  const std::vector<std::int64_t> starts = position_starts_ms();
  std::vector<Stretch> stretches;
  std::int64_t last_note_ms[module_bytes::CHANNELS];
  bool loops[module_bytes::CHANNELS] = {};
  std::fill(std::begin(last_note_ms), std::end(last_note_ms), -1'000'000);
  for (int position = 0; position <= 52; ++position) {
    const int pattern = module_bytes::module()[ORDER_START + position];
    for (int row = 0; row < 64; ++row) {
      const std::int64_t at =
          position == 0 ? starts.at(1) : starts.at(static_cast<std::size_t>(position)) + row * 2000 / 45;
      for (int c = 0; c < module_bytes::CHANNELS; ++c) {
        const module_bytes::Cell cell = module_bytes::cell(pattern, row, c);
        const bool idle = !loops[c] && at - last_note_ms[c] > 600;  // before this row
        const bool silenced = cell.effect == 0xC && cell.param == 0;
        const bool starts_note =
            cell.period != 0 && cell.effect != 0x3 && !(cell.effect == 0xE && cell.param >> 4 == 0xD);
        if (starts_note) {
          last_note_ms[c] = at;
          loops[c] = cell.sample == 1 || cell.sample == 2 || (cell.sample == 0 && loops[c]);
        }
        if (silenced) loops[c] = false, last_note_ms[c] = std::min(last_note_ms[c], at - 1'000);
        if (position == 0) continue;
        const bool loud_note = starts_note && cell.sample != 0 && !(cell.effect == 0xC && cell.param < 0x10);
        if (loud_note) stretches.push_back({at, c, true});
        if (!starts_note && idle) stretches.push_back({at, c, false});
      }
    }
  }
  return stretches;
}

// The 48 kHz samples' spread (largest less smallest) in [from, from + 30 ms), both sides.
int spread(const std::vector<std::int16_t>& stereo, std::int64_t from_ms) {
  const std::size_t first = static_cast<std::size_t>(from_ms * 48) * 2;
  const std::size_t last = std::min(stereo.size(), first + 30 * 48 * 2);
  if (first >= last) return 0;
  const auto [low, high] = std::minmax_element(stereo.begin() + static_cast<std::ptrdiff_t>(first),
                                               stereo.begin() + static_cast<std::ptrdiff_t>(last));
  return *high - *low;
}

TEST(Studying, WavStemsHoldEachChannelAloneTheShowsLengthAndAddUpToTheMix) {
  ScratchFolder dir("stems");
  const std::string threads = "QUIB_THREADS=4 ";
  ASSERT_EQ(run_command(threads + quib() + " --no-cache --wav " + dir / "full.wav 2>&1").exit_code, 0);
  const auto r = run_command(threads + quib() + " --no-cache --wav-stems " + dir / "stems 2>&1");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::int16_t> full = wav_samples(dir / "full.wav");
  // The whole show: 157.1 s at 48 kHz, stereo.
  EXPECT_NEAR(static_cast<double>(full.size()) / 2 / 48'000, 157.1, 0.2);
  std::vector<std::vector<std::int16_t>> stems;
  for (int c = 1; c <= 6; ++c) {
    stems.push_back(wav_samples(dir / ("stems/channel" + std::to_string(c) + ".wav")));
    ASSERT_EQ(stems.back().size(), full.size()) << "channel " << c;
  }

  // Each sounds where its channel starts a note and is silent where it has none.
  int sounding = 0, silent = 0;
  for (const Stretch& s : stretches_by_the_module()) {
    const int spread_there = spread(stems[static_cast<std::size_t>(s.channel)], s.from_ms);
    if (s.sounds) {
      EXPECT_GT(spread_there, 200) << "channel " << s.channel + 1 << " at " << s.from_ms << " ms";
      ++sounding;
    } else {
      EXPECT_LE(spread_there, 64) << "channel " << s.channel + 1 << " at " << s.from_ms << " ms";
      ++silent;
    }
  }
  EXPECT_GT(sounding, 500);
  EXPECT_GT(silent, 500);

  // Far from the clip the mix is the sum of its channels, give or take each
  // channel's own rounding in the resampler.
  std::size_t off = 0, loud = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    int sum = 0;
    for (const auto& stem : stems) sum += stem[i];
    if (std::abs(full[i]) > 30'000) continue;
    loud += std::abs(full[i]) > 2'000;
    off += std::abs(sum - full[i]) > 6;
  }
  EXPECT_LT(off, full.size() / 10'000) << off << " of " << full.size();
  EXPECT_GT(loud, full.size() / 10);
}

}  // namespace
}  // namespace quib::testing
