// What fuzzing the music player has found (fuzz/findings/*.mod, one module a file)
// and the kept corpus it starts from (fuzz/music_corpus/), replayed on every test
// run: each must load and play without reading past its patterns, and without a
// fault (the sanitizer build tells).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/music_case.h"

namespace quib {
namespace {

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int replay_folder(const char* folder, const char* extension) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || (extension && entry.path().extension() != extension)) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<std::uint8_t> bytes = bytes_of(entry.path());
    EXPECT_TRUE(fuzz::run_music_case(bytes.data(), bytes.size()));
    ++replayed;
  }
  return replayed;
}

TEST(MusicFindings, EveryModuleFuzzingFoundPlays) {
  RecordProperty("replayed", replay_folder(QUIB_SOURCE_DIR "/fuzz/findings", ".mod"));
  EXPECT_TRUE(fuzz::run_music_case(nullptr, 0));  // no module at all
}

TEST(MusicFindings, EverySeedOfTheCorpusPlays) {
  EXPECT_GE(replay_folder(QUIB_SOURCE_DIR "/fuzz/music_corpus", nullptr), 1);
}

}  // namespace
}  // namespace quib
