/*
 * Runs the whole show once in a child process, then reads back the timeline and WAV it wrote and
 * hashes the sound. A failed run is not reported here: callers check exit_code, with the program's
 * messages in said.
 */
#include "tests/e2e/headless_outputs.h"

#include "hosts/fnv1a.h"
#include "tests/e2e/expected_outputs.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {

HeadlessOutputs run_headless_show() {
  constexpr std::size_t WAV_HEADER = 44;
  constexpr std::size_t STEREO_FRAME = 4;  // two 16-bit samples
  ScratchFolder dir("headless-outputs");
  HeadlessOutputs outputs;
  const CommandResult r =
      run_command(quib() + " --headless --timeline " + dir / "t.jsonl" + " --wav " + dir / "s.wav" + " 2>&1");
  outputs.exit_code = r.exit_code;
  outputs.said = r.out;
  outputs.timeline = read_text(dir.path() / "t.jsonl");
  const std::string wav = read_text(dir.path() / "s.wav");
  outputs.wav = fnv1a(wav.data(), wav.size());
  // A missing or header-only file leaves both sound fields 0; 48,044 bytes give 12,000 frames.
  if (wav.size() > WAV_HEADER) {
    outputs.sound = fnv1a(wav.data() + WAV_HEADER, wav.size() - WAV_HEADER);
    outputs.sound_frames = (wav.size() - WAV_HEADER) / STEREO_FRAME;
  }
  return outputs;
}

}  // namespace quib::testing
