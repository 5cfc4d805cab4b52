// Where frames of the card's output stand on its frame clock.
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

// The frame clock restarts whenever the number of active voices changes. This run
// began at `start` with `voices` active voices, and `frames` of it are rendered;
// frame k of the run is computed at the end of its period, k + 1 periods after
// `start`.
struct ChipRun {
  machine_ns start = 0;
  int voices = 14;
  std::int64_t frames = 0;
};

}  // namespace pc
