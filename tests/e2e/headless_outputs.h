// The files `quib --headless --timeline FILE --wav FILE` writes for the whole show,
// hashed as tests/expected/ keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quib::testing {

struct HeadlessOutputs {
  int exit_code = -1;
  std::string said;         // standard output and error
  std::string timeline;     // whole
  std::uint64_t wav = 0;    // the whole file
  std::uint64_t sound = 0;  // its samples, after the 44-byte header
  std::size_t sound_frames = 0;
};

HeadlessOutputs run_headless_show();

}  // namespace quib::testing
