// A short line for the viewer, shown on the window's picture for a few seconds:
// what the program would otherwise say only on the terminal (no sound device, a
// screenshot saved, a cache that cannot be used). Only the window draws it, so it
// never reaches a recording or a screenshot. Any thread may post one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace pc {

class WindowNotice {
 public:
  static constexpr std::int64_t SHOWN_NS = 4'000'000'000;

  // Replaces the line shown, from wall time `now_ns` on.
  void post(std::string line, std::int64_t now_ns);
  // The line to show at wall time `now_ns`, or empty.
  std::string at(std::int64_t now_ns) const;

 private:
  mutable std::mutex mutex_;
  std::string line_;
  std::int64_t until_ns_ = 0;
};

}  // namespace pc
