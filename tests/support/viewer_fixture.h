// Shared by the viewer tests: the quib executable, scratch folders, files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/run_command.h"

namespace quib::testing {

// The VGA refresh: 25,175,000 / 359,200 frames a second.
inline constexpr double VGA_HZ = 25'175'000.0 / 359'200.0;

// A fresh folder of its own for each test, removed afterwards. The process id keeps
// tests that run side by side (ctest -j) apart.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("quib-viewer-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// quib with arguments; standard error joins standard output unless told.
inline CommandResult quib_run(const std::string& args, bool with_errors = true) {
  return run_command(quib() + " " + args + (with_errors ? " 2>&1" : " 2>/dev/null"));
}

// The samples of a 16-bit WAV file written by quib (44-byte header).
inline std::vector<std::int16_t> wav_samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | bytes[i + 1] << 8));
  return samples;
}

}  // namespace quib::testing
