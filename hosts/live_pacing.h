// The pacing rule of every host that plays the show live (the window, the page):
// the picture waits for the sound, and the sound is kept queued ahead of the
// listener, long enough to ride out what stalls the host on a busy desktop (other
// programs holding the cores, a fullscreen toggle, a resize). Each time the sound
// runs dry anyway, the queue grows by a step, up to the longest. A longer queue only
// delays what the viewer sees after a key (Esc ends the show at once all the same).
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

inline constexpr std::int64_t SOUND_QUEUE_FIRST_MS = 250;
inline constexpr std::int64_t SOUND_QUEUE_STEP_MS = 50;
inline constexpr std::int64_t SOUND_QUEUE_LONGEST_MS = 500;

// The queue's length in sound frames at `rate` frames a second.
constexpr std::int64_t sound_queue_frames(std::int64_t ms, double rate) {
  return static_cast<std::int64_t>(rate * static_cast<double>(ms) / 1000.0);
}

// Behind real time by more than this, the machine catches up (running every missed
// interrupt, its sound dropped) instead of waiting.
inline constexpr machine_ns CATCH_UP_SLACK = 100 * NS_PER_MS;

// The machine time a host at `now` runs to before it waits again, the real-time
// clock being at `wall`: every missed interrupt is run once it is that far behind.
constexpr machine_ns catch_up_to(machine_ns now, machine_ns wall) { return wall > now + CATCH_UP_SLACK ? wall : now; }

// The machine time the listener hears: the sound for machine time up to `given`
// has gone into the chain (resampler, queue, device), and `unheard_frames` of its
// frames at `rate` are still on their way through it. Every stage counts, so the
// frame shown for this time is the frame whose sound is playing.
inline machine_ns heard_through_chain(machine_ns given, double unheard_frames, double rate) {
  return given - static_cast<machine_ns>(unheard_frames * 1e9 / rate);
}

// While the sound runs short, the picture is left unchanged at most this long.
inline constexpr std::int64_t LONGEST_UNSHOWN_NS = 100 * NS_PER_MS;

}  // namespace pc
