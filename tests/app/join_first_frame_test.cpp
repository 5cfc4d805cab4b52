// A run that joins later begins on the frame a run from power-on shows there: the
// first retrace at or after the start point, for every kind of start point and
// every offline output that shows frames. A scene begins at the retrace its last
// frame waited for, so that retrace is its first.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/media_reader.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

struct JoinCase {
  const char* name;
  const char* where;
  int retrace;  // the first retrace at or after the start point
  int join_ms;  // machine time of the start point, to the millisecond below
};

// The scenes' retraces are the full run's (tests/expected/timeline.jsonl). Song
// position 10 begins at 28.747 s, in retrace 2014; retrace 141 is the first to begin
// after 2 s (at 2.0118 s).
const JoinCase CASES[] = {
    {"scene2", "2", 1020, 14553},  {"scene3", "3", 2615, 37311},         {"scene4", "4", 5803, 82797},
    {"scene5", "5", 7397, 105541}, {"order10", "order:10", 2015, 28747}, {"time2s", "2s", 141, 2000},
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << "--start-at " << c.where; }

std::string frame_name(int retrace) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", retrace);
  return name;
}

std::string first_file(const std::filesystem::path& dir) {
  std::string first;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (first.empty() || name < first) first = name;
  }
  return first;
}

class JoinFirstFrame : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinFirstFrame, FramesAndRecordingsAtEachRateBeginWithTheFrameShownAtTheJoin) {
  const JoinCase& c = GetParam();
  ScratchFolder dir(std::string("join-") + c.name);
  const std::string end = " --esc-at " + std::to_string(c.join_ms + 60);
  const std::string join = " --start-at " + std::string(c.where) + end;

  // From power-on: every c.retrace-th frame, so the one wanted is saved.
  ASSERT_EQ(quib_run("--headless --frames " + dir / "full" + " --every " + std::to_string(c.retrace) + end).exit_code,
            0);
  const DecodedMedia expected = decode_media(dir / ("full/" + frame_name(c.retrace)), true);
  ASSERT_TRUE(expected.ok) << frame_name(c.retrace);

  ASSERT_EQ(quib_run("--headless --frames " + dir / "joined" + join).exit_code, 0);
  EXPECT_EQ(first_file(dir.path() / "joined"), frame_name(c.retrace));
  const DecodedMedia joined = decode_media(dir / ("joined/" + frame_name(c.retrace)), true);
  ASSERT_TRUE(joined.ok);
  EXPECT_TRUE(joined.frames_rgb.at(0) == expected.frames_rgb.at(0));

  // The recording's frame 0, at the VGA's rate and at 60 frames a second (each
  // frame the one on screen at its start).
  for (const char* rate : {"", " --record-fps 60 --frame-blend off"}) {
    SCOPED_TRACE(*rate ? "60 fps" : "70.086 fps");
    const std::string file = dir / "joined.mkv";
    ASSERT_EQ(quib_run("--record " + file + " --lossless --record-size 320x200" + rate + join).exit_code, 0);
    const DecodedMedia recording = decode_media(file, true);
    ASSERT_TRUE(recording.ok);
    ASSERT_FALSE(recording.frames_rgb.empty());
    EXPECT_TRUE(recording.frames_rgb[0] == expected.frames_rgb.at(0));
  }
}

INSTANTIATE_TEST_SUITE_P(Points, JoinFirstFrame, ::testing::ValuesIn(CASES),
                         [](const auto& point) { return std::string(point.param.name); });

}  // namespace
}  // namespace quib::testing
