// A seek the viewer asked for in a live host (the window, the page): thrown from
// the host's pacing, so that the run ends at once; the caller starts a new run that
// joins at the target, from the newest snapshot before it.
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

struct SeekRequest {
  // The frame steps are seeks too: to a retrace (its frame exactly), or to the
  // first frame of the next or the previous song row.
  enum class Kind { time, scene, song_position, retrace, row };
  Kind kind;
  // ms of machine time, scene 1 to 5, song positions to move (+1, -1), a retrace
  // number, or rows to move (+1, -1).
  std::int64_t value;
  machine_ns from;  // the machine time of what the viewer saw when asking
};

}  // namespace pc
