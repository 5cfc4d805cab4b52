// --start-at: the show runs unseen up to the start point, from power-on or from a
// snapshot in the cache, so from there on every frame and every sample is the full
// run's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/support/viewer_fixture.h"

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
  const char* first_frame;  // the first retrace at or after the start point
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

// Scene 2 begins at 14.553 s, at the retrace it waited for, 1020, which it shows
// first; song position 8 at 23.059 s, in retrace 1616. Every tenth frame is saved.
INSTANTIATE_TEST_SUITE_P(Points, StartAt,
                         ::testing::Values(StartCase{"scene", "2", 15000, "frame_001020.png"},
                                           StartCase{"order", "order:8", 23400, "frame_001620.png"}),
                         [](const auto& point) { return std::string(point.param.name); });

// A run with a cache of its own (or --no-cache): quib with its arguments.
std::string with_cache(const ScratchFolder& cache, const std::string& args) {
  return "env XDG_CACHE_HOME=" + cache.path().string() + " " + quib() + " " + args + " 2>&1";
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The snapshot files the cache holds.
std::vector<std::filesystem::path> snapshot_files(const ScratchFolder& cache) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(cache.path()))
    if (entry.path().extension() == ".snap") files.push_back(entry.path());
  return files;
}

// How far a joined run's sound is from the full run's over the joined run's length
// (both end at the same moment).
struct SoundDifference {
  std::size_t samples_differing = 0;
  int largest = 0;
};

SoundDifference difference_from_the_end(const std::vector<std::int16_t>& full,
                                        const std::vector<std::int16_t>& joined) {
  SoundDifference d;
  const std::size_t offset = full.size() - joined.size();
  for (std::size_t i = 0; i < joined.size(); ++i) {
    const int by = std::abs(full[offset + i] - joined[i]);
    d.samples_differing += by != 0;
    d.largest = std::max(d.largest, by);
  }
  return d;
}

TEST(StartAt, FromTheSnapshotCacheEveryFrameAndSampleIsTheSameAndTheSoundTheFullRunsToARounding) {
  ScratchFolder dir("cached-start");
  ScratchFolder cache("snapshot-cache");
  // A whole run fills the cache.
  const std::string until = " --esc-at 156000";
  ASSERT_EQ(run_command(with_cache(cache, "--headless" + until + " --wav " + dir / "full.wav")).exit_code, 0);
  ASSERT_GT(snapshot_files(cache).size(), 40u);
  const std::vector<std::int16_t> full = wav_samples(dir / "full.wav");
  for (const char* where : {"4", "order:53", "150.5s"}) {
    SCOPED_TRACE(where);
    const std::string joined = std::string(" --start-at ") + where + until + " --every 50 --frames ";
    ASSERT_EQ(
        run_command(with_cache(cache, "--no-cache" + joined + dir / "power-on" + " --wav " + dir / "a.wav")).exit_code,
        0);
    ASSERT_EQ(run_command(with_cache(cache, joined + dir / "cached" + " --wav " + dir / "b.wav")).exit_code, 0);
    const auto from_power_on = saved_frames(dir.path() / "power-on");
    ASSERT_FALSE(from_power_on.empty());
    EXPECT_TRUE(saved_frames(dir.path() / "cached") == from_power_on);
    // Every join restarts the resampler on the full run's sample grid, primed with
    // the sound just before the join: from power-on or from the cache the same
    // samples, and the full run's to a rounding in a few of them.
    const std::vector<std::int16_t> a = wav_samples(dir / "a.wav"), b = wav_samples(dir / "b.wav");
    ASSERT_TRUE(!a.empty() && a.size() < full.size());
    EXPECT_TRUE(a == b);
    const SoundDifference off = difference_from_the_end(full, a);
    EXPECT_LE(off.largest, 1);
    EXPECT_LT(off.samples_differing, a.size() / 200);
    std::filesystem::remove_all(dir.path() / "power-on");
    std::filesystem::remove_all(dir.path() / "cached");
  }
}

TEST(StartAt, ADamagedOrForeignSnapshotIsRemovedWithOneLineAndTheShowGoesOn) {
  ScratchFolder cache("damaged-cache");
  ASSERT_EQ(run_command(with_cache(cache, "--headless --esc-at 20000")).exit_code, 0);
  auto files = snapshot_files(cache);
  ASSERT_GE(files.size(), 3u);
  // By machine time, which names them.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return std::stoll(a.stem().string()) < std::stoll(b.stem().string()); });
  // (Names begin with the machine time: std::stoll reads up to the first dash.)
  // The newest three: cut short, one byte changed, not a snapshot at all.
  const auto newest = [&](int k) { return files[files.size() - 1 - static_cast<std::size_t>(k)]; };
  std::string bytes = file_bytes(newest(0).string());
  std::ofstream(newest(0), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  bytes = file_bytes(newest(1).string());
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
  std::ofstream(newest(1), std::ios::binary) << bytes;
  std::ofstream(newest(2), std::ios::binary) << "not a snapshot";
  const auto r = run_command(with_cache(cache, "--headless --start-at 25s --esc-at 26000"));
  EXPECT_EQ(r.exit_code, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NE(r.out.find("removed " + newest(k).string()), std::string::npos) << r.out;
    // And kept anew by the run, which passed those moments again.
    EXPECT_TRUE(std::filesystem::exists(newest(k)));
  }
}

TEST(StartAt, ACacheThatCannotBeWrittenOnlyCostsSpeed) {
  ScratchFolder dir("unwritable-cache");
  std::ofstream(dir / "quib") << "a file where the cache folder would be";
  const auto r = run_command("env XDG_CACHE_HOME=" + dir.path().string() + " " + quib() +
                             " --headless --start-at 2 --esc-at 15000 2>&1 >/dev/null");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("quib: cannot use the snapshot cache", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
}

TEST(StartAt, UnknownStartPointsAreRefusedOnOneLine) {
  for (const char* where :
       {"0", "6", "order:54", "order:", "order:x", "scene2", "-1", "95.5", "1.2345s", "158s", ".5s", "1.s", "s"}) {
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
