// The progress of an offline recording on the terminal: how far into the show,
// how fast, and how long until it is done. Quiet when standard error is not a
// terminal (a log file, a test).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/machine_time.h"

namespace quib::app {

class ProgressBar {
 public:
  // From machine time `from` to `to`, the part of the show being rendered.
  ProgressBar(pc::machine_ns from, pc::machine_ns to);
  // Redraws at most ten times a second.
  void update(pc::machine_ns now, std::int64_t frames);
  // Clears the line, so that what is printed next starts on a clean one.
  void finish();

 private:
  bool enabled_;
  pc::machine_ns from_, to_;
  std::int64_t wall_start_ = 0;
  std::int64_t last_draw_ = 0;
  bool on_screen_ = false;
};

// m:ss.s of a machine time or a length.
void format_show_time(pc::machine_ns t, char* out, std::size_t size);

}  // namespace quib::app
