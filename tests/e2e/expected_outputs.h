// tests/expected/: what the whole show gives, kept in the repository (its README
// says how each file is made). Reading and writing the files, and comparing a run's
// frames with them so that a difference names its first retrace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/whole_show_run.h"

namespace quib::testing {

std::filesystem::path expected_folder();

// frames.txt: line n holds retrace n's hash, 16 hex digits.
inline constexpr const char* FRAMES_FILE = "frames.txt";
// hashes.txt: one "name value" a line, the values in hex but the counts.
inline constexpr const char* HASHES_FILE = "hashes.txt";
// timeline.jsonl: what `quib --headless --timeline` writes, whole.
inline constexpr const char* TIMELINE_FILE = "timeline.jsonl";

struct ExpectedHashes {
  std::int64_t retraces = 0;
  std::uint64_t all_frames = 0;  // every frame, one after the other, as bench_whole_show prints it
  std::uint64_t chip = 0;        // the GF1's raw output
  std::uint64_t sound = 0;       // the 48 kHz sound: the WAV file's samples, as bench_whole_show prints it
  std::uint64_t wav = 0;         // the whole WAV file `--wav` writes
};

std::vector<std::uint64_t> read_frame_hashes(const std::filesystem::path& file);
void write_frame_hashes(const std::filesystem::path& file, const std::vector<std::uint64_t>& hashes);
ExpectedHashes read_hashes(const std::filesystem::path& file);
void write_hashes(const std::filesystem::path& file, const ExpectedHashes& hashes);
std::string read_text(const std::filesystem::path& file);

// The numbers a timeline gives for the scene starts and the end.
struct TimelineMark {
  std::string event;  // "scene" or "end"
  std::int64_t scene = 0, frame = 0, t_ms = 0, song_order = 0;
  bool operator==(const TimelineMark&) const = default;
};
std::vector<TimelineMark> scene_and_end_marks(const std::string& timeline);
// The same marks as a run in this process saw them.
std::vector<TimelineMark> scene_and_end_marks(const ShowRun& run);

// Empty if the run's frames are the expected ones; otherwise one line naming the
// first retrace that differs, its machine time and scene, and how many differ.
std::string frame_difference(const std::vector<std::uint64_t>& expected, const ShowRun& run);

std::string hex(std::uint64_t value);

}  // namespace quib::testing
