// One case of the snapshot restore's fuzzing: a real snapshot of the show, changed
// as the case's bytes say, written as a file's bytes (so its checksum fits) and
// read back, then put back into a run that has done its start-up; a restore that
// is taken runs on for a few frames. Whatever the bytes, the case must end: a
// refused snapshot with its one-line reason, a taken one with the show going on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quib::fuzz {

// The case's bytes: [which real snapshot] [which fields of its header to change,
// a bit each, and their new values] then pairs of (4-byte offset, 1-byte XOR)
// into its program's and machine's parts, one after the other.
void run_restore_case(const std::uint8_t* data, std::size_t size);

}  // namespace quib::fuzz
