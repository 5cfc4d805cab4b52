// The whole show run in this process on the offline host, as the tests and the
// writer of tests/expected/ see it: a hash of every retrace's frame, the chip's
// output, when each scene began, and how the run ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace quib::testing {

struct ShowRunOptions {
  bool card = true;
  bool hash_frames = true;     // one hash per retrace
  bool chain_frames = false;   // also one hash over every frame, as bench_whole_show prints it
  bool hash_chip = false;      // the GF1's raw output, before any resampling
  pc::machine_ns esc_at = -1;  // press Esc then, if not negative

  // The card's voices in its mix.
  std::uint32_t heard_voices = pc::ALL_VOICES_HEARD;
  // Read show_view at every frame and every wait, as the tracker view does.
  bool watch_view = false;
};

struct SceneStart {
  int scene;
  std::uint16_t song_order;
  std::int64_t frame;  // as the timeline numbers it: the retraces begun, less one
  pc::machine_ns time;
  bool operator==(const SceneStart&) const = default;
};

struct ShowRun {
  // Retrace n's frame (pixels, then DAC) at [n - 1], and the machine time it came.
  std::vector<std::uint64_t> frame_hashes;
  std::vector<pc::machine_ns> frame_times;
  std::uint64_t all_frames = 0;
  std::uint64_t chip = 0;
  std::vector<SceneStart> scenes;
  std::int64_t end_frame = 0;
  pc::machine_ns end_time = 0;
  std::string printed;
  std::string fault;  // what went wrong with the run itself, if anything
  int code = -1;
  std::int64_t views_playing = 0;  // with watch_view: the views that saw a pattern play
};

ShowRun run_whole_show(const ShowRunOptions& options);

// Which scene shows at `time`, from the starts a run saw (0 before the first).
int scene_at(const std::vector<SceneStart>& scenes, pc::machine_ns time);

}  // namespace quib::testing
