// A snapshot of the whole show at a frame boundary as bytes for a file: the
// program's state (program/show_state.h) and the machine's (pc::Machine::save_state),
// compressed, behind a header that names the format, the build that wrote it, the
// moment, and a checksum. A snapshot is read back only by the build that wrote it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine_time.h"

namespace quib::app {

struct ShowSnapshot {
  pc::machine_ns time = 0;  // machine time at the frame boundary
  std::int32_t scene = 0;
  std::uint16_t song_order = 0;  // the next song position, as the player has it
  bool card = true;              // taken in a run with the sound card
  std::vector<std::uint8_t> program;
  std::vector<std::uint8_t> machine;
};

// This build: a hash of the program's own executable, so that a snapshot from any
// other build (another version, or the same version changed) is refused.
std::uint64_t build_id();

// A whole file's bytes in one read; empty when it cannot be read.
std::vector<std::uint8_t> read_whole_file(const std::string& path);

std::vector<std::uint8_t> encode_snapshot(const ShowSnapshot& snapshot);
// Nothing, with a one-line `error`, for bytes that are not a whole snapshot of
// this build.
std::optional<ShowSnapshot> decode_snapshot(const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace quib::app
