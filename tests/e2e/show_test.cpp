// The whole show offline against what tests/expected/ holds, made with the card (its
// README says how): every frame and the chip's output, every frame and the timing
// without the card, the timeline and the WAV file of `quib --headless`. Each test runs the show at most
// once; what the expected files say about the show is checked on the files.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/e2e/expected_outputs.h"
#include "tests/e2e/headless_outputs.h"
#include "tests/e2e/whole_show_run.h"

namespace quib::testing {
namespace {

constexpr const char* END_LINE = "this was quib by morvane first presented at the ombra 9.\n";

const std::vector<std::uint64_t>& expected_frames() {
  static const std::vector<std::uint64_t> frames = read_frame_hashes(expected_folder() / FRAMES_FILE);
  return frames;
}

const ExpectedHashes& expected_hashes() {
  static const ExpectedHashes hashes = read_hashes(expected_folder() / HASHES_FILE);
  return hashes;
}

const std::string& expected_timeline() {
  static const std::string timeline = read_text(expected_folder() / TIMELINE_FILE);
  return timeline;
}

// On the expected timeline, which the runs below are held to.
TEST(Show, ScenesFollowTheMusicAndTheEndComesInTheLastRow) {
  const std::vector<TimelineMark> marks = scene_and_end_marks(expected_timeline());
  ASSERT_EQ(marks.size(), 6u) << expected_timeline();
  const std::int64_t orders[] = {0, 6, 14, 30, 38};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(marks[i].event, "scene");
    EXPECT_EQ(marks[i].scene, static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(marks[i].song_order, orders[i]) << "scene " << i + 1;
  }
  // One pass of the song lasts about 157 s; the show ends in its last row.
  EXPECT_EQ(marks[5].event, "end");
  EXPECT_GT(marks[5].t_ms, 156'000);
  EXPECT_LT(marks[5].t_ms, 158'000);
  // The three files are of one run.
  EXPECT_EQ(static_cast<std::int64_t>(expected_frames().size()), marks[5].frame);
  EXPECT_EQ(expected_hashes().retraces, marks[5].frame);
}

TEST(Show, GivesTheExpectedFramesAndChipOutput) {
  const ShowRun run = run_whole_show({.card = true, .hash_chip = true});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.printed, END_LINE);
  EXPECT_EQ(run.fault, "");
  EXPECT_EQ(frame_difference(expected_frames(), run), "");
  EXPECT_EQ(hex(run.chip), hex(expected_hashes().chip)) << "the GF1's output differs from " << HASHES_FILE;
}

// Without the card the program runs its silent path: the frames and every scene
// start are still those of the show with it.
TEST(Show, AMissingCardChangesNoFrameAndNoTiming) {
  const ShowRun run = run_whole_show({.card = false});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.printed, END_LINE);
  EXPECT_EQ(run.fault, "");
  EXPECT_EQ(frame_difference(expected_frames(), run), "");
  EXPECT_EQ(scene_and_end_marks(run), scene_and_end_marks(expected_timeline()));
}

TEST(Show, HeadlessGivesTheExpectedTimelineAndWavFile) {
  const HeadlessOutputs outputs = run_headless_show();
  EXPECT_EQ(outputs.exit_code, 0);
  EXPECT_EQ(outputs.said, END_LINE);
  EXPECT_EQ(outputs.timeline, expected_timeline()) << "the timeline differs from " << TIMELINE_FILE;
  EXPECT_EQ(hex(outputs.sound), hex(expected_hashes().sound)) << "the 48 kHz sound differs from " << HASHES_FILE;
  EXPECT_EQ(hex(outputs.wav), hex(expected_hashes().wav)) << "the WAV file differs from " << HASHES_FILE;
  // About one song pass of 48 kHz sound.
  const std::vector<TimelineMark> marks = scene_and_end_marks(outputs.timeline);
  ASSERT_FALSE(marks.empty());
  EXPECT_NEAR(static_cast<double>(outputs.sound_frames) / 48000.0, static_cast<double>(marks.back().t_ms) / 1000.0,
              0.1);
}

struct EscPress {
  int scene;
  std::int64_t at_ms;
};

void PrintTo(const EscPress& press, std::ostream* out) {
  *out << "scene " << press.scene << " at " << press.at_ms << " ms";
}

class EscInEveryScene : public ::testing::TestWithParam<EscPress> {};

// Esc stops the run where it is pressed: these runs are as long as the show up to it.
TEST_P(EscInEveryScene, EndsTheShowCleanly) {
  const EscPress press = GetParam();
  const pc::machine_ns at = press.at_ms * pc::NS_PER_MS;
  const ShowRun run = run_whole_show({.card = true, .hash_frames = false, .esc_at = at});
  EXPECT_EQ(scene_at(run.scenes, at), press.scene);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.printed, END_LINE);
  EXPECT_GE(run.end_time, at);
  EXPECT_LT(run.end_time, at + 20 * pc::NS_PER_MS);
}

INSTANTIATE_TEST_SUITE_P(Presses, EscInEveryScene,
                         ::testing::Values(EscPress{1, 5'000}, EscPress{2, 14'600}, EscPress{3, 40'000},
                                           EscPress{4, 90'000}, EscPress{5, 130'000}, EscPress{5, 156'000}),
                         [](const auto& press) {
                           return "Scene" + std::to_string(press.param.scene) + "At" +
                                  std::to_string(press.param.at_ms) + "ms";
                         });

}  // namespace
}  // namespace quib::testing
