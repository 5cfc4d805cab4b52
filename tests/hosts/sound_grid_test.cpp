// The card's sound on the 48 kHz grid counted from power-on.
#include "hosts/sound_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "pc/gf1.h"

namespace pc {
namespace {

constexpr double AMPLITUDE = 16000;

// A sine of `hz` as the card would compute it: frame k of the run at the end of its
// period, k + 1 periods after the run's start.
std::vector<std::int16_t> chip_sine(const ChipRun& run, std::int64_t first, std::int64_t count, double hz) {
  std::vector<std::int16_t> frames;
  const double period = static_cast<double>(run.voices) / GF1_SLOTS_PER_SECOND;
  for (std::int64_t k = first; k < first + count; ++k) {
    const double t = static_cast<double>(run.start) / 1e9 + static_cast<double>(k + 1) * period;
    const auto v = static_cast<std::int16_t>(std::lround(AMPLITUDE * std::sin(2 * std::numbers::pi * hz * t)));
    frames.push_back(v);
    frames.push_back(v);
  }
  return frames;
}

// Pushes frames [first, end) of `run` in chunks, as a host takes them after waits.
void push_run(GridResampler& grid, const ChipRun& run, std::int64_t first, std::int64_t end, double hz,
              std::vector<std::int16_t>& out) {
  constexpr std::int64_t CHUNK = 617;
  for (std::int64_t at = first; at < end; at += CHUNK) {
    const std::int64_t n = std::min(CHUNK, end - at);
    grid.push(chip_sine(run, at, n, hz), ChipRun{run.start, run.voices, at + n}, out);
  }
}

TEST(SoundGrid, GridIndexIsTheFirstSampleAtOrAfterTheTime) {
  // A sample lasts 20,833.3 ns.
  const struct {
    machine_ns t;
    std::int64_t index;
  } cases[] = {{0, 0}, {1, 1}, {20'833, 1}, {20'834, 2}, {125'000, 6}, {125'001, 7}, {NS_PER_SECOND, 48'000}};
  for (const auto& c : cases) EXPECT_EQ(grid_index_at(c.t), c.index) << c.t;
}

TEST(SoundGrid, SampleNIsTheSoundAtNOver48000SecondsAcrossAVoiceChange) {
  // Power-on at 14 voices, then 20 from a moment half a sample off the grid.
  const ChipRun first{0, 14, 0}, second{150'010'417, 20, 0};
  const std::int64_t first_frames = (GF1_SLOTS_PER_SECOND / 14) * 3 / 20;  // up to the change
  GridResampler grid;
  std::vector<std::int16_t> out;
  push_run(grid, first, 0, first_frames, 1000, out);
  push_run(grid, second, 0, GF1_SLOTS_PER_SECOND / 20 / 4, 1000, out);
  grid.flush(out);
  double worst = 0;
  for (const auto& [from, to] : {std::pair{480, 6700}, std::pair{7600, 18000}}) {  // away from the start and change
    for (int n = from; n < to; ++n) {
      const double expected = AMPLITUDE * std::sin(2 * std::numbers::pi * 1000 * n / 48000.0);
      worst = std::max(worst, std::abs(out[2 * static_cast<std::size_t>(n)] - expected));
    }
  }
  // A tenth of a sample late or early would be 1,300 off at 1 kHz.
  EXPECT_LT(worst, 20.0);
}

TEST(SoundGrid, EveryJoinHereGivesTheSameSamplesAndTheFullRunsToARounding) {
  // At 5 kHz a hundredth of a sample's shift is 100 off; a restart that took the
  // resampler's phase from its own first frame would be up to half a sample off.
  const ChipRun run{3'000'000'017, 20, 0};
  const std::int64_t end = 90'000, join_frame = 50'000;
  const machine_ns join = run.start + period_time(join_frame, run.voices, GF1_SLOTS_PER_SECOND);
  GridResampler whole;
  std::vector<std::int16_t> full;
  push_run(whole, run, 0, end, 5000, full);
  whole.flush(full);
  const std::size_t offset =
      2 *
      static_cast<std::size_t>(grid_index_at(join) - (whole.next_index() - static_cast<std::int64_t>(full.size() / 2)));

  // A run from power-on, and runs restored at least the priming before the join
  // (40,000 frames: 0.3 s; 49,300: 23 ms), and one restored 10 frames before it.
  std::vector<std::int16_t> from_power_on;
  for (const std::int64_t restored_at : {0, 40'000, 49'300, 49'990}) {
    SCOPED_TRACE(restored_at);
    GridResampler later;
    later.hold_until_join();
    std::vector<std::int16_t> joined;
    push_run(later, run, restored_at, join_frame, 5000, joined);
    EXPECT_TRUE(joined.empty());
    later.join_at(join, joined);
    push_run(later, run, join_frame, end, 5000, joined);
    later.flush(joined);
    ASSERT_EQ(later.next_index(), whole.next_index());
    ASSERT_EQ(joined.size(), full.size() - offset);
    if (restored_at == 0) from_power_on = joined;
    const bool primed = restored_at <= 49'300;
    if (primed) {
      EXPECT_TRUE(joined == from_power_on);
    }
    // Against the full run's own stream: the resampler's rounding after its restart
    // and, when not primed, its own start within a few milliseconds.
    const std::size_t settled = primed ? 0 : 2 * 480;
    int largest = 0;
    for (std::size_t i = settled; i < joined.size(); ++i)
      largest = std::max(largest, std::abs(joined[i] - full[offset + i]));
    EXPECT_LE(largest, 1);
  }
}

}  // namespace
}  // namespace pc
