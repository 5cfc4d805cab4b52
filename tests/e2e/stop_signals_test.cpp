// Stopping an offline run by a signal: Ctrl+C, kill's SIGTERM and a closed
// terminal's SIGHUP are heard in every phase of the run; the first completes what
// can be kept, a second removes what is still being written.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/e2e/child_process.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

// How soon a heard signal ends a run: generous for a sanitizer build on a busy
// machine, far below what an unheard signal takes (the rest of the show).
constexpr double HEARD_WITHIN_SECONDS = 1.0;

void pause_for(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::string contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Phase {
  const char* name;
  const char* args;  // a run far longer than the test
  int signal;
};

class StopSignal : public ::testing::TestWithParam<Phase> {};

TEST_P(StopSignal, EndsTheRunWithinASecond) {
  const Phase& p = GetParam();
  ScratchFolder dir(std::string("signal-") + p.name);
  ChildProcess run(quib() + " " + p.args + " --timeline " + dir / "t.jsonl" + " >/dev/null 2>&1");
  ASSERT_TRUE(run.started());
  pause_for(0.5);
  ASSERT_FALSE(run.wait_for(0.0)) << "ended before the signal";
  const auto sent = std::chrono::steady_clock::now();
  run.signal(p.signal);
  const auto code = run.wait_for(30.0);
  const double seconds = seconds_since(sent);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 130);
  EXPECT_LT(seconds, HEARD_WITHIN_SECONDS);
  // What the run made is complete: the timeline has its end.
  EXPECT_NE(contents(dir / "t.jsonl").find("\"event\":\"end\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "t.jsonl.part"));
}

// Joining scene 5 runs some 105 s of show unseen first; the whole show headless
// lasts several seconds.
INSTANTIATE_TEST_SUITE_P(Phases, StopSignal,
                         ::testing::Values(Phase{"unseen_int", "--headless --start-at 5", SIGINT},
                                           Phase{"unseen_term", "--headless --start-at 5", SIGTERM},
                                           Phase{"unseen_hup", "--headless --start-at 5", SIGHUP},
                                           Phase{"shown_int", "--headless", SIGINT},
                                           Phase{"shown_hup", "--headless", SIGHUP}),
                         [](const auto& phase) { return std::string(phase.param.name); });

// The window turns Ctrl+C into closing it, which is Esc: heard too while the show
// runs unseen up to the start point (SDL's dummy drivers stand in for a display).
TEST(StopSignals, TheWindowHearsCtrlCWhileRunningUnseen) {
  ScratchFolder dir("window-signal");
  ChildProcess run("env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + quib() + " --start-at 5 >" + dir / "out.txt" +
                   " 2>/dev/null");
  ASSERT_TRUE(run.started());
  pause_for(0.5);
  ASSERT_FALSE(run.wait_for(0.0)) << "ended before the signal" << contents(dir / "out.txt");
  const auto sent = std::chrono::steady_clock::now();
  run.signal(SIGINT);
  const auto code = run.wait_for(30.0);
  EXPECT_LT(seconds_since(sent), HEARD_WITHIN_SECONDS);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(contents(dir / "out.txt"), "this was quib by morvane first presented at the ombra 9.\n");
}

class StopRecording : public ::testing::TestWithParam<int> {};

// SIGHUP (the terminal closed) leaves what SIGTERM leaves: the recording so far,
// complete, under its own name.
TEST_P(StopRecording, KeepsWhatWasRecorded) {
  ScratchFolder dir("stop-recording-" + std::to_string(GetParam()));
  const std::string file = dir / "stopped.mkv";
  ChildProcess run(quib() + " --record-size 320x240 --record " + file + " >/dev/null 2>" + dir / "said.txt");
  ASSERT_TRUE(run.started());
  pause_for(1.0);
  run.signal(GetParam());
  const auto code = run.wait_for(60.0);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 130);
  EXPECT_NE(contents(dir / "said.txt").find("recording stopped at"), std::string::npos) << contents(dir / "said.txt");
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
  // A Matroska file with a second of pictures (decoded, such a file is checked
  // frame by frame in the recording tests).
  EXPECT_EQ(contents(file).substr(0, 4), "\x1A\x45\xDF\xA3");
  EXPECT_GT(std::filesystem::file_size(file), 10'000u);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopRecording, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& signal) { return signal.param == SIGTERM ? "term" : "hup"; });

TEST(StopSignals, ASecondSignalRemovesEveryFileStillBeingWritten) {
  ScratchFolder dir("second-signal");
  ChildProcess run(quib() + " --record-size 320x240 --record " + dir / "v.mkv" + " --timeline " + dir / "t.jsonl" +
                   " --wav " + dir / "s.wav" + " >/dev/null 2>&1");
  ASSERT_TRUE(run.started());
  pause_for(1.0);
  // Two kinds: two of one kind sent at once may arrive as one.
  run.signal(SIGINT);
  run.signal(SIGTERM);
  const auto code = run.wait_for(30.0);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 130);
  for (const char* name : {"v.mkv", "t.jsonl", "s.wav"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(name) + ".part"))) << name;
  }
}

// Frames come and go many times a second, each under its own temporary name until
// it is whole: a second signal at any moment leaves none behind. Stopped at varied
// moments, since a frame is written in a small part of each.
TEST(StopSignals, ASecondSignalLeavesNoFrameHalfWritten) {
  ScratchFolder dir("second-signal-frames");
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string frames = dir / std::to_string(attempt);
    ChildProcess run(quib() + " --headless --no-cache --frames " + frames + " >/dev/null 2>&1");
    ASSERT_TRUE(run.started());
    pause_for(0.3 + 0.037 * attempt);
    run.signal(SIGINT);
    run.signal(SIGTERM);
    const auto code = run.wait_for(30.0);
    ASSERT_TRUE(code);
    for (const auto& entry : std::filesystem::directory_iterator(frames))
      EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
  }
}

}  // namespace
}  // namespace quib::testing
