// The snapshot cache keeps itself small: a run that writes to it removes the
// folders other builds left there, and holds its own build's under the budget,
// oldest use first; --clear-cache removes what is quib's own and nothing else, and
// follows no symlink planted in the cache.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::minutes;

constexpr std::uintmax_t BUDGET = 64'000'000;
constexpr std::uintmax_t MB = 1'000'000;

std::string with_cache(const ScratchFolder& cache, const std::string& args) {
  return "env XDG_CACHE_HOME=" + cache.path().string() + " " + quib() + " " + args + " 2>&1";
}

// Last changed `age` ago.
void set_age(const fs::path& path, minutes age) { fs::last_write_time(path, fs::file_time_type::clock::now() - age); }

// A file of `bytes` bytes (a hole: no room on the disk), last changed `age` ago.
void fake_file(const fs::path& path, std::uintmax_t bytes, minutes age) {
  std::ofstream(path, std::ios::binary) << "not a snapshot";
  fs::resize_file(path, bytes);
  set_age(path, age);
}

// A folder of fake snapshots, and whatever else `also` puts there, all `age` old.
fs::path fake_folder(const fs::path& path, minutes age, const std::function<void(const fs::path&)>& also = {}) {
  fs::create_directories(path);
  fake_file(path / "1000000000-1-0.snap", MB, age);
  fake_file(path / "6000000000-1-1.snap", MB, age);
  if (also) also(path);
  set_age(path, age);
  return path;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::uintmax_t snapshot_bytes(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  if (!fs::exists(folder)) return bytes;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".snap" && entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

// This build's snapshot folder with the card, "<build hash>-card", made by a short run.
fs::path own_folder_after_a_run(const ScratchFolder& cache, int esc_at_ms) {
  const auto r = run_command(with_cache(cache, "--headless --esc-at " + std::to_string(esc_at_ms)));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  for (const auto& entry : fs::directory_iterator(cache.path() / "quib")) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 21 && name.substr(16) == "-card") return entry.path();
  }
  ADD_FAILURE() << "no snapshot folder with the card in " << cache.path();
  return {};
}

// 80 MB of fake snapshots in scene 2, last used from 21 to 99 minutes ago, the
// first in the scene longest ago; their names, in time order.
std::vector<std::string> fill_past_the_budget(const fs::path& own) {
  std::vector<std::string> fakes;
  for (int k = 0; k < 40; ++k) {
    fakes.push_back(std::to_string(20'000'000'000LL + k * 1'000'000'000LL) + "-2-10.snap");
    fake_file(own / fakes.back(), 2 * MB, minutes(99 - 2 * k));
  }
  return fakes;
}

TEST(CacheBudget, ARunLeavesOnlyItsOwnBuildsSnapshotsAndThoseUnderTheBudget) {
  // What a run to 6 s keeps, from a cache of its own.
  ScratchFolder clean("budget-clean");
  const std::set<std::string> wanted = names_in(own_folder_after_a_run(clean, 6000));
  ASSERT_GE(wanted.size(), 3u);

  ScratchFolder cache("budget-full");
  ScratchFolder outside("budget-outside");
  const fs::path own = own_folder_after_a_run(cache, 2000);
  ASSERT_FALSE(own.empty());
  const fs::path root = own.parent_path();
  // Other builds': long quiet, one with a foreign file in it, and one written to now.
  const fs::path old_card = fake_folder(root / "0123456789abcdef-card", minutes(60), [](const fs::path& f) {
    fake_file(f / "1000000000-1-0.snap.part77", 1, minutes(60));
  });
  const fs::path old_no_card = fake_folder(root / "0123456789abcdef-no-card", minutes(60),
                                           [](const fs::path& f) { fake_file(f / "notes.txt", 10, minutes(60)); });
  const fs::path in_use = fake_folder(root / "fedcba9876543210-card", minutes(0));
  // Not snapshot folders: a lookalike name, and a symlink to a folder outside.
  const fs::path lookalike = fake_folder(root / "0123456789abcdef-card.old", minutes(60));
  const fs::path target = fake_folder(outside.path() / "elsewhere", minutes(60));
  fs::create_directory_symlink(target, root / "1111111111111111-card");
  // This build's, past the budget; and a temporary file a run left.
  const std::vector<std::string> fakes = fill_past_the_budget(own);
  fake_file(own / "1000000000-1-0.snap.part99999", 1, minutes(60));

  // Past where the first run ended, so that it writes.
  const auto r = run_command(with_cache(cache, "--headless --esc-at 6000"));
  ASSERT_EQ(r.exit_code, 0) << r.out;

  EXPECT_FALSE(fs::exists(fs::symlink_status(old_card)));
  EXPECT_EQ(names_in(old_no_card), std::set<std::string>{"notes.txt"});
  EXPECT_EQ(names_in(in_use).size(), 2u);
  EXPECT_EQ(names_in(lookalike).size(), 2u);
  EXPECT_EQ(names_in(target).size(), 2u);
  EXPECT_TRUE(fs::is_symlink(root / "1111111111111111-card"));

  const std::set<std::string> kept = names_in(own);
  EXPECT_LE(snapshot_bytes(own) + snapshot_bytes(root / (own.filename().string().substr(0, 16) + "-no-card")), BUDGET);
  EXPECT_EQ(kept.count("1000000000-1-0.snap.part99999"), 0u);
  for (const std::string& name : wanted) EXPECT_EQ(kept.count(name), 1u) << name;
  // Scene 2's first stays, though used longest ago; of the rest the oldest went.
  EXPECT_EQ(kept.count(fakes[0]), 1u);
  std::size_t gone = 0;
  while (gone + 1 < fakes.size() && kept.count(fakes[gone + 1]) == 0) ++gone;
  EXPECT_GE(gone, 10u);
  for (std::size_t k = gone + 1; k < fakes.size(); ++k) EXPECT_EQ(kept.count(fakes[k]), 1u) << fakes[k];
}

TEST(CacheBudget, TheSnapshotARunBeginsFromCountsAsJustUsed) {
  ScratchFolder cache("budget-used");
  const fs::path own = own_folder_after_a_run(cache, 8000);
  ASSERT_FALSE(own.empty());
  // The newest before 7 s begins the run below; the one before it is not used.
  std::map<long long, std::string> by_time;
  for (const std::string& name : names_in(own)) {
    by_time[std::stoll(name)] = name;  // (std::stoll reads up to the first dash)
    set_age(own / name, minutes(200));
  }
  const auto from = std::prev(by_time.lower_bound(7'000'000'000LL));
  ASSERT_NE(from, by_time.begin());
  const std::string begun_from = from->second, unused = std::prev(from)->second;
  ASSERT_NE(unused, by_time.begin()->second);  // (scene 1's first stays anyway)
  fill_past_the_budget(own);

  // Long enough to write a snapshot of its own (the cache is cut as it writes).
  const auto r = run_command(with_cache(cache, "--headless --start-at 7s --esc-at 13000"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::set<std::string> kept = names_in(own);
  EXPECT_EQ(kept.count(begun_from), 1u);
  EXPECT_EQ(kept.count(unused), 0u);
}

TEST(CacheBudget, ClearCacheRemovesQuibsOwnAndNothingElse) {
  ScratchFolder cache("clear-cache");
  ScratchFolder outside("clear-outside");
  const fs::path own = own_folder_after_a_run(cache, 3000);
  ASSERT_FALSE(own.empty());
  const fs::path root = own.parent_path();
  const std::uintmax_t own_bytes = snapshot_bytes(own), own_files = names_in(own).size();
  const fs::path other_build = fake_folder(root / "0123456789abcdef-no-card", minutes(0));
  // Planted: a foreign file, a symlink named as a snapshot folder, and one named as
  // a snapshot, each to something outside.
  std::ofstream(root / "README") << "the user's";
  std::ofstream(own / "notes.txt") << "the user's";
  const fs::path target_folder = fake_folder(outside.path() / "elsewhere", minutes(0));
  fs::create_directory_symlink(target_folder, root / "1111111111111111-card");
  fake_file(outside.path() / "precious", MB, minutes(0));
  fs::create_symlink(outside.path() / "precious", own / "5000000000-1-0.snap");

  const auto r = run_command(with_cache(cache, "--clear-cache"));
  EXPECT_EQ(r.exit_code, 0);
  char freed[160];
  std::snprintf(freed, sizeof freed, "quib: freed %ju files (%.1f MB) from the snapshot cache %s\n", own_files + 2,
                static_cast<double>(own_bytes + 2 * MB) / 1e6, root.c_str());
  EXPECT_EQ(r.out, freed);

  EXPECT_EQ(names_in(own), (std::set<std::string>{"notes.txt", "5000000000-1-0.snap"}));
  EXPECT_FALSE(fs::exists(other_build));
  EXPECT_TRUE(fs::exists(root / "README"));
  EXPECT_EQ(names_in(target_folder).size(), 2u);
  EXPECT_EQ(fs::file_size(outside.path() / "precious"), MB);
}

struct ClearCase {
  const char* name;
  std::function<void(const fs::path& root)> make;
  int exit_code;
  const char* says;  // how its one line begins
};

class ClearCache : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearCache, SaysOnOneLineWhatItFound) {
  const ClearCase& c = GetParam();
  ScratchFolder cache("clear-nothing");
  const fs::path root = cache.path() / "quib";
  c.make(root);
  const auto r = run_command(with_cache(cache, "--clear-cache"));
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out.rfind(std::string(c.says) + " " + root.string(), 0), 0u) << r.out;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Caches, ClearCache,
    ::testing::Values(ClearCase{"absent", [](const fs::path&) {}, 0, "quib: nothing to clear in the snapshot cache"},
                      ClearCase{"empty_folders",
                                [](const fs::path& root) { fs::create_directories(root / "0123456789abcdef-card"); }, 0,
                                "quib: nothing to clear in the snapshot cache"},
                      ClearCase{"a_file_in_its_place",
                                [](const fs::path& root) { std::ofstream(root) << "not a folder"; }, 2,
                                "quib: cannot read the snapshot cache"}),
    [](const auto& point) { return std::string(point.param.name); });

}  // namespace
}  // namespace quib::testing
