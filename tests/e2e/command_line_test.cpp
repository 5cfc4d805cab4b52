// The quib executable as a user runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "tests/e2e/run_command.h"

namespace quib::testing {
namespace {

constexpr const char* END_LINE = "this was quib by morvane first presented at the ombra 9.\n";

TEST(CommandLine, HeadlessEscPrintsExactlyTheEndMessage) {
  const auto start = std::chrono::steady_clock::now();
  const auto r = run_command(quib() + " --headless --esc-at 2000 2>/dev/null");
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.out, END_LINE);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_LT(seconds, 10.0);  // a sanity bound, not a speed goal: 2 s of show runs offline
}

TEST(CommandLine, HelpDocumentsEveryOption) {
  const auto r = run_command(quib() + " --help");
  EXPECT_EQ(r.exit_code, 0);
  for (const char* option : {"--fullscreen", "--no-sound", "--start-at", "--record", "--record-size", "--lossless",
                             "--screenshot-at", "--headless", "--wav", "--timeline", "--frames", "--every", "--esc-at",
                             "--export-module", "--help", "--version"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(CommandLine, BadCommandLinesSayWhatIsWrongOnOneLine) {
  const char* cases[] = {"--bogus", "--every", "--every x --headless", "--esc-at -5 --headless", "--frames /tmp"};
  for (const char* args : cases) {
    const auto r = run_command(quib() + " " + args + " 2>&1 >/dev/null");
    EXPECT_EQ(r.exit_code, 2) << args;
    ASSERT_FALSE(r.out.empty()) << args;
    EXPECT_EQ(r.out.rfind("quib: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  }
}

TEST(CommandLine, UnwritableFramesFolderIsRefusedBeforeTheRun) {
  const auto r = run_command(quib() + " --headless --esc-at 100 --frames /proc/quib-frames 2>&1 >/dev/null");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("/proc/quib-frames"), std::string::npos);
}

TEST(CommandLine, FramesAreSavedEveryNth) {
  const auto dir = std::filesystem::temp_directory_path() / "quib-frames-test";
  std::filesystem::remove_all(dir);
  const auto r = run_command(quib() + " --headless --esc-at 300 --every 7 --frames " + dir.string());
  EXPECT_EQ(r.exit_code, 0);
  std::set<std::string> saved;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) saved.insert(entry.path().filename().string());
  // Power-on's frame 0, then retraces 7, 14 and 21 within 300 ms.
  EXPECT_EQ(saved, (std::set<std::string>{"frame_000000.png", "frame_000007.png", "frame_000014.png",
                                          "frame_000021.png"}));
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ExportedModuleIsTheEmbeddedOne) {
  const auto path = std::filesystem::temp_directory_path() / "quib-export-test.mod";
  const auto r = run_command(quib() + " --export-module " + path.string());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(std::filesystem::file_size(path), 65168u);
  std::filesystem::remove(path);
}

TEST(LiveWindow, ClosingTheWindowEndsTheShowCleanly) {
  if (run_command("command -v xvfb-run >/dev/null").exit_code != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // SDL turns SIGTERM into a quit event, as closing the window does; that is Esc.
  // The X server's GL driver keeps allocations to the end of the process, which a
  // sanitizer build would report as leaks: those are not ours to find here.
  const auto r = run_command(
      "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1024x768x24' sh -c '" + quib() +
      " & q=$!; sleep 4; kill -TERM $q; wait $q; echo \"exit=$?\"' 2>/dev/null");
  EXPECT_EQ(r.out, std::string(END_LINE) + "exit=0\n");
}

}  // namespace
}  // namespace quib::testing
