// A standard 16-bit PCM stereo WAV file, written as the sound comes, so that a pipe
// can play it along and a whole show's sound need not be held.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/output_file.h"

namespace pc {

class WavWriter {
 public:
  // Opens the output (see output_file.h) and writes the header; false with a
  // one-line `error` when it cannot.
  bool open(const std::string& name, int rate, std::string& error);
  // Interleaved stereo frames, continuing what came before.
  void append(const std::int16_t* stereo, std::size_t frames);
  // A write has failed already (a full disk, a closed pipe).
  bool failed() const { return file_.failed(); }
  // Puts the lengths into the header where the output can seek back (a file); a
  // pipe keeps the header's "unknown length". Then completes the output.
  bool finish(std::string& error);

 private:
  OutputFile file_;
  std::uint64_t data_bytes_ = 0;
};

}  // namespace pc
