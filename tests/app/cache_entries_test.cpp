// What else may sit in the snapshot cache under a snapshot's name, or a temporary's:
// a folder, a FIFO, a symlink to a file outside. None is read, waited on, followed
// or written through; each is said on one line and the run is exact all the same.
// And a run that joins from the cache adds nothing to it that a run from power-on
// did not keep.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

namespace fs = std::filesystem;

std::string with_cache(const ScratchFolder& cache, const std::string& args) {
  return "env XDG_CACHE_HOME=" + cache.path().string() + " timeout 60 " + quib() + " " + args + " 2>&1";
}

// The build's folder with the card, and its snapshot files by machine time.
fs::path card_folder(const ScratchFolder& cache) {
  for (const auto& entry : fs::directory_iterator(cache.path() / "quib"))
    if (entry.path().filename().string().size() > 5 && entry.path().string().ends_with("-card")) return entry.path();
  return {};
}

std::map<long long, fs::path> snapshots_in(const fs::path& folder) {
  std::map<long long, fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".snap") files[std::stoll(entry.path().stem().string())] = entry.path();
  return files;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> frames_in(const fs::path& dir) {
  std::map<std::string, std::string> frames;
  for (const auto& entry : fs::directory_iterator(dir))
    frames[entry.path().filename().string()] = contents(entry.path());
  return frames;
}

TEST(CacheEntries, AFolderAFifoAndALinkUnderSnapshotNamesAreSkippedOnOneLineEach) {
  ScratchFolder cache("odd-entries");
  ScratchFolder dir("odd-entries-out");
  ASSERT_EQ(run_command(with_cache(cache, "--headless --esc-at 30000")).exit_code, 0);
  const fs::path folder = card_folder(cache);
  auto files = snapshots_in(folder);
  ASSERT_GE(files.size(), 5u);
  // The three newest before 25 s, where the join below would begin.
  std::vector<fs::path> odd;
  for (auto it = files.rbegin(); it != files.rend() && odd.size() < 3; ++it)
    if (it->first < 25'000'000'000) odd.push_back(it->second);
  ASSERT_EQ(odd.size(), 3u);
  std::ofstream(dir / "outside.txt") << "kept";
  for (const fs::path& file : odd) fs::remove(file);
  fs::create_directory(odd[0]);
  ASSERT_EQ(::mkfifo(odd[1].c_str(), 0644), 0);
  fs::create_symlink(dir / "outside.txt", odd[2]);

  const std::string join = " --headless --start-at 25s --esc-at 25500 --frames ";
  const auto r = run_command(with_cache(cache, join + dir / "cached"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  for (const fs::path& file : odd)
    EXPECT_NE(r.out.find("quib: skipped " + file.string() + " in the snapshot cache"), std::string::npos) << r.out;
  // Left where they are, and what the link points to untouched.
  EXPECT_TRUE(fs::is_directory(odd[0]));
  EXPECT_EQ(fs::symlink_status(odd[1]).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(odd[2]));
  EXPECT_EQ(contents(dir.path() / "outside.txt"), "kept");
  ASSERT_EQ(run_command(with_cache(cache, "--no-cache" + join + dir / "power-on")).exit_code, 0);
  EXPECT_TRUE(frames_in(dir.path() / "cached") == frames_in(dir.path() / "power-on"));
}

TEST(CacheEntries, ALinkPlantedAtATemporarysNameIsNotWrittenThrough) {
  ScratchFolder cache("planted-link");
  ScratchFolder dir("planted-link-out");
  ASSERT_EQ(run_command(with_cache(cache, "--headless --esc-at 100")).exit_code, 0);
  const fs::path folder = card_folder(cache);
  std::ofstream(dir / "outside.txt") << "kept";
  // The process that execs quib keeps its number: the temporaries are named by it.
  // Links under the names of the snapshots the run will write in its first seconds.
  const std::string plant = "for t in 14268123-1-0 28536246-1-1 42804369-1-1; do ln -s " + dir / "outside.txt" + " " +
                            folder.string() + "/$t.snap.part$$; done; ";
  fs::remove(folder / "14268123-1-0.snap");
  fs::remove(folder / "28536246-1-1.snap");
  const auto r = run_command("env XDG_CACHE_HOME=" + cache.path().string() + " sh -c '" + plant + "exec " + quib() +
                             " --headless --esc-at 3000' 2>&1");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(contents(dir.path() / "outside.txt"), "kept");
  // The snapshots were written all the same, as files of their own.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "14268123-1-0.snap")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "28536246-1-1.snap")));
}

TEST(CacheEntries, JoinsAtOneMomentLeaveTheCacheAsAFullRunLeftIt) {
  ScratchFolder cache("no-creep");
  ASSERT_EQ(run_command(with_cache(cache, "--headless")).exit_code, 0);
  const auto before = snapshots_in(card_folder(cache)).size();
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(run_command(with_cache(cache, "--headless --start-at 60s --esc-at 61000")).exit_code, 0);
  EXPECT_EQ(snapshots_in(card_folder(cache)).size(), before);
}

TEST(CacheEntries, ARelativeCacheHomeIsIgnoredAndSaidOnce) {
  ScratchFolder home("relative-cache-home");
  const auto r = run_command("cd " + home.path().string() + " && env HOME=" + home.path().string() +
                             " XDG_CACHE_HOME=relative " + quib() + " --headless --esc-at 100 2>&1 >/dev/null");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "quib: XDG_CACHE_HOME ignored: not an absolute path ('relative')\n");
  EXPECT_TRUE(fs::exists(home.path() / ".cache" / "quib"));
  EXPECT_FALSE(fs::exists(home.path() / "relative"));
}

}  // namespace
}  // namespace quib::testing
