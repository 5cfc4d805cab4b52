// Writes tests/expected/ (or the folder given) from this build: the whole show with
// the card, seen in this process (every frame, the chip's output) and
// through `quib --headless` (the timeline, the WAV file). tests/expected/regenerate.sh
// builds and runs it.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/e2e/expected_outputs.h"
#include "tests/e2e/headless_outputs.h"
#include "tests/e2e/whole_show_run.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "write_expected_outputs: %s; nothing written\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quib::testing;
  const std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1]) : expected_folder();
  if (!std::filesystem::is_directory(dir)) return fail(dir.string() + " is not a folder");

  const ShowRun run = run_whole_show({.card = true, .chain_frames = true, .hash_chip = true});
  if (run.code != 0) return fail("the show ended with code " + std::to_string(run.code));
  if (!run.fault.empty()) return fail(run.fault);
  const HeadlessOutputs headless = run_headless_show();
  if (headless.exit_code != 0) return fail("quib --headless failed: " + headless.said);
  // Both are the same show: a disagreement is a fault of the build, not an output.
  if (scene_and_end_marks(headless.timeline) != scene_and_end_marks(run))
    return fail("quib --headless and the run in this process disagree on the scene starts or the end");

  write_frame_hashes(dir / FRAMES_FILE, run.frame_hashes);
  write_hashes(dir / HASHES_FILE, {static_cast<std::int64_t>(run.frame_hashes.size()), run.all_frames, run.chip,
                                   headless.sound, headless.wav});
  std::ofstream(dir / TIMELINE_FILE, std::ios::binary) << headless.timeline;
  std::printf("%zu retraces, frames %s, chip %s, sound %s, wav %s: written to %s\n", run.frame_hashes.size(),
              hex(run.all_frames).c_str(), hex(run.chip).c_str(), hex(headless.sound).c_str(),
              hex(headless.wav).c_str(), dir.string().c_str());
  return 0;
}
