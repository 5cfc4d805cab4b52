/*
 * Reads and writes the expected hashes, and reduces timelines and runs to values a test can
 * compare. Both scene_and_end_marks overloads give the same kind of list, one from JSON Lines text
 * and one from a run in memory, so that == can set them side by side. frame_difference takes the
 * hashes read_frame_hashes returns and words the first mismatch. A file that cannot be opened
 * reads as empty text, no hashes or zeros, not as an error.
 */
#include "tests/e2e/expected_outputs.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "hosts/fnv1a.h"

namespace quib::testing {

std::filesystem::path expected_folder() { return std::filesystem::path(QUIB_SOURCE_DIR) / "tests" / "expected"; }

std::string hex(std::uint64_t value) { return hash_hex(value); }

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Retrace n lands at index n - 1. A blank line, or one that does not begin with a hex number,
// makes std::stoull throw.
std::vector<std::uint64_t> read_frame_hashes(const std::filesystem::path& file) {
  std::vector<std::uint64_t> hashes;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) hashes.push_back(std::stoull(line, nullptr, 16));
  return hashes;
}

void write_frame_hashes(const std::filesystem::path& file, const std::vector<std::uint64_t>& hashes) {
  std::ofstream out(file, std::ios::binary);
  for (std::uint64_t h : hashes) out << hex(h) << '\n';
}

ExpectedHashes read_hashes(const std::filesystem::path& file) {
  ExpectedHashes hashes;
  std::ifstream in(file);
  std::string name, value;
  // Pairs may come in any order: an unknown name is skipped, a missing one leaves its field 0, and
  // a repeated one takes the last value.
  while (in >> name >> value) {
    if (name == "retraces")
      hashes.retraces = std::stoll(value);
    else if (name == "all_frames")
      hashes.all_frames = std::stoull(value, nullptr, 16);
    else if (name == "chip")
      hashes.chip = std::stoull(value, nullptr, 16);
    else if (name == "sound")
      hashes.sound = std::stoull(value, nullptr, 16);
    else if (name == "wav")
      hashes.wav = std::stoull(value, nullptr, 16);
  }
  return hashes;
}

void write_hashes(const std::filesystem::path& file, const ExpectedHashes& hashes) {
  std::ofstream out(file, std::ios::binary);
  out << "retraces " << hashes.retraces << '\n'
      << "all_frames " << hex(hashes.all_frames) << '\n'
      << "chip " << hex(hashes.chip) << '\n'
      << "sound " << hex(hashes.sound) << '\n'
      << "wav " << hex(hashes.wav) << '\n';
}

namespace {

// A whole-number field of one JSON Lines record, as the timeline writes them.
std::int64_t field(const std::string& line, const std::string& name) {
  // The quotes and colon are part of the search, so "frame" does not match "frames"; the 3 added
  // below steps over them. An absent field gives -1.
  const std::size_t at = line.find("\"" + name + "\":");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + name.size() + 3));
}

}  // namespace

std::vector<TimelineMark> scene_and_end_marks(const std::string& timeline) {
  std::vector<TimelineMark> marks;
  std::istringstream in(timeline);
  std::string line;
  while (std::getline(in, line)) {
    // rfind from position 0 matches only at the line's start, so the event must be the record's
    // first key, written without spaces.
    if (line.rfind("{\"event\":\"scene\"", 0) == 0)
      marks.push_back(
          {"scene", field(line, "scene"), field(line, "frame"), field(line, "t_ms"), field(line, "song_order")});
    else if (line.rfind("{\"event\":\"end\"", 0) == 0)
      marks.push_back({"end", 0, field(line, "frames"), field(line, "t_ms"), 0});
  }
  return marks;
}

std::vector<TimelineMark> scene_and_end_marks(const ShowRun& run) {
  std::vector<TimelineMark> marks;
  // Whole milliseconds, the remainder dropped: 1,999,999 ns gives 1.
  for (const SceneStart& s : run.scenes)
    marks.push_back({"scene", s.scene, s.frame, s.time / pc::NS_PER_MS, s.song_order});
  marks.push_back({"end", 0, run.end_frame, run.end_time / pc::NS_PER_MS, 0});
  return marks;
}

std::string frame_difference(const std::vector<std::uint64_t>& expected, const ShowRun& run) {
  const std::vector<std::uint64_t>& got = run.frame_hashes;
  std::size_t first = 0;
  while (first < expected.size() && first < got.size() && expected[first] == got[first]) ++first;
  if (first == expected.size() && first == got.size()) return "";
  std::size_t differing = 0;
  // A retrace only one side has counts as differing: with 5 expected, 3 got and only index 1
  // unequal, the count is 3 (indices 1, 3 and 4).
  for (std::size_t i = first; i < expected.size() || i < got.size(); ++i)
    if (i >= expected.size() || i >= got.size() || expected[i] != got[i]) ++differing;

  std::ostringstream said;
  said << "the frames differ from " << FRAMES_FILE << " first at retrace " << first + 1;
  // A run that ended early has no time to give for the missing retrace.
  if (first < got.size()) {
    const pc::machine_ns time = run.frame_times[first];
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(time) / static_cast<double>(pc::NS_PER_SECOND));
    said << " (machine time " << seconds << " s, scene " << scene_at(run.scenes, time) << ")";
  }
  said << ": expected " << (first < expected.size() ? hex(expected[first]) : "no frame") << ", got "
       << (first < got.size() ? hex(got[first]) : "no frame") << "; " << differing << " of " << expected.size()
       << " retraces differ (the run gave " << got.size() << ")";
  return said.str();
}

}  // namespace quib::testing
