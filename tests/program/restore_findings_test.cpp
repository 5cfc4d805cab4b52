// What fuzzing the snapshot restore has found (fuzz/findings/, one case a file, in
// fuzz/restore_case.h's form), replayed on every test run: each must end, refused
// with its reason or taken and run on, without a fault (the sanitizer build tells).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/restore_case.h"

namespace quib {
namespace {

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(RestoreFindings, EveryCaseFuzzingFoundEnds) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QUIB_SOURCE_DIR "/fuzz/findings")) {
    if (entry.path().extension() != ".case") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<std::uint8_t> bytes = bytes_of(entry.path());
    fuzz::run_restore_case(bytes.data(), bytes.size());
    ++replayed;
  }
  // And the unchanged snapshots, the cases' starting points.
  for (std::uint8_t seed = 0; seed < 4; ++seed) fuzz::run_restore_case(&seed, 1);
  RecordProperty("replayed", replayed);
}

}  // namespace
}  // namespace quib
