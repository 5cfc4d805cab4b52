// --start-at: the show runs unseen up to the start point, so from there on every
// frame is the full run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/viewer/viewer_fixture.h"

namespace quib::testing {
namespace {

std::map<std::string, std::string> saved_frames(const std::filesystem::path& dir) {
  std::map<std::string, std::string> frames;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    frames[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return frames;
}

struct StartCase {
  const char* name;
  const char* where;
  int esc_at_ms;
  const char* first_frame;  // the first retrace after the start point
};

class StartAt : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartAt, FramesFromTheStartPointOnAreTheFullRunsFrames) {
  const StartCase& c = GetParam();
  ScratchFolder dir("start-at");
  const std::string esc = " --esc-at " + std::to_string(c.esc_at_ms);
  const auto joined = quib_run("--headless --every 10 --frames " + dir / "joined" + " --start-at " + c.where + esc);
  ASSERT_EQ(joined.exit_code, 0) << joined.out;
  ASSERT_EQ(quib_run("--headless --every 10 --frames " + dir / "full" + esc).exit_code, 0);
  const auto from_start = saved_frames(dir.path() / "joined");
  const auto full = saved_frames(dir.path() / "full");
  ASSERT_FALSE(from_start.empty());
  EXPECT_EQ(from_start.begin()->first, c.first_frame);
  // Every frame the full run has from there on, and the same bytes.
  const auto from = full.find(from_start.begin()->first);
  ASSERT_NE(from, full.end());
  EXPECT_EQ(static_cast<std::size_t>(std::distance(from, full.end())), from_start.size());
  for (const auto& [name, bytes] : from_start) {
    const auto same = full.find(name);
    ASSERT_NE(same, full.end()) << name;
    EXPECT_TRUE(same->second == bytes) << name;
  }
}

// Scene 2 begins at 14.553 s, just after retrace 1020 began; song position 8 at
// 23.059 s, in retrace 1616. Every tenth frame is saved.
INSTANTIATE_TEST_SUITE_P(Points, StartAt,
                         ::testing::Values(StartCase{"scene", "2", 15000, "frame_001030.png"},
                                           StartCase{"order", "order:8", 23400, "frame_001620.png"}),
                         [](const auto& point) { return std::string(point.param.name); });

TEST(StartAt, UnknownStartPointsAreRefusedOnOneLine) {
  for (const char* where : {"0", "6", "order:54", "order:", "order:x", "scene2", "-1"}) {
    const auto r = run_command(quib() + " --headless --start-at " + where + " 2>&1 >/dev/null");
    EXPECT_EQ(r.exit_code, 2) << where;
    EXPECT_EQ(r.out.rfind("quib: --start-at", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  }
}

TEST(StartAt, AShowEndedBeforeTheStartPointSaysSo) {
  const auto r = run_command(quib() + " --headless --start-at 3 --esc-at 1000 2>&1 >/dev/null");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "quib: the show ended before scene 3\n");
  // A recording of nothing is not made.
  ScratchFolder dir("never-joined");
  const auto recording =
      run_command(quib() + " --record " + dir / "none.mkv" + " --start-at 3 --esc-at 1000 2>&1 >/dev/null");
  EXPECT_EQ(recording.exit_code, 2);
  EXPECT_EQ(recording.out, "quib: nothing recorded: the show ended before scene 3\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace quib::testing
