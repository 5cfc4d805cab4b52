// The pacing rule of every host that plays the show live (the window, the page):
// the picture waits for the sound, and the sound is kept queued ahead of the
// listener, long enough to ride out what stalls the host on a busy desktop (other
// programs holding the cores, a fullscreen toggle, a resize). Each time the sound
// runs dry anyway, the queue grows by a step, up to the longest. A longer queue only
// delays what the viewer sees after a key (Esc ends the show at once all the same).
//
// Without sound (no card, no device, or a sound that stopped) a real-time clock
// paces the show; while the sound plays, that clock follows the sound's, so that
// the show goes on from the same moment if the sound stops.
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

// The machine time a host at `now` runs to before it waits again, the clock that
// paces it being at `clock`: every missed interrupt is run once it is that far behind.
constexpr machine_ns catch_up_to(machine_ns now, machine_ns clock) {
  return clock > now + CATCH_UP_SLACK ? clock : now;
}

// The machine time the listener hears: the sound for machine time up to `given`
// has gone into the chain (resampler, queue, device), and `unheard_frames` of its
// frames at `rate` are still on their way through it. Every stage counts, so the
// frame shown for this time is the frame whose sound is playing.
inline machine_ns heard_through_chain(machine_ns given, double unheard_frames, double rate) {
  return given - static_cast<machine_ns>(unheard_frames * 1e9 / rate);
}

// While the sound runs short, the picture is left unchanged at most this long.
inline constexpr std::int64_t LONGEST_UNSHOWN_NS = 100 * NS_PER_MS;

// One run's pacing, on the host's wall clock (any steady count of nanoseconds).
class LivePacer {
 public:
  // Where the sound stands; the clock that paces the show follows from it.
  enum class Sound {
    none,     // no sound to play: the real-time clock
    resting,  // the card sounds but none of it is played (it stopped): the real-time clock
    filling,  // handed over, held back until the queue is full: no wait at all
    playing,  // the sound's clock: machine time runs a queue ahead of the listener
  };
  Sound sound() const { return sound_; }
  void set_sound(Sound sound) { sound_ = sound; }
  bool playing() const { return sound_ == Sound::playing; }

  // First thing at each pacing point, machine time `now`: a run's first starts the
  // real-time clock there (a run that joins the show after a seek begins far from
  // machine time 0: its first stretch is no catch-up). True when the machine has
  // just caught up: the sound of the missed time would arrive late and is dropped,
  // and the real-time clock is taken from here.
  bool pace(machine_ns now, std::int64_t wall_ns);
  bool started() const { return started_; }
  // Machine time by the real-time clock; 0 before the run's first pacing point.
  machine_ns wall_time(std::int64_t wall_ns) const;
  // The listener hears machine time `heard` now: the real-time clock goes on from there.
  void follow(machine_ns heard, std::int64_t wall_ns);
  // A pause of `ns`, which the real-time clock does not count.
  void leave_out(std::int64_t ns) { wall_origin_ += ns; }
  // Slow motion: from wall time `wall_ns` on, the real-time clock runs at
  // 1 / 2^halvings of real time (a shift, so that full speed stays exact).
  void set_slowness(int halvings, std::int64_t wall_ns);
  // A new run (after a seek) starts the clock again; the queue keeps its length,
  // the clock its speed.
  void begin_again();

  // How much sound is kept queued ahead of the listener, in frames at `rate`.
  std::int64_t queue_frames(double rate) const { return sound_queue_frames(queue_ms_, rate); }
  // The sound played out before more came: the queue grows by a step.
  void ran_dry();
  // With `ahead` frames at `rate` queued: whether the queue is full. A filling
  // sound then plays.
  bool queue_full(double ahead, double rate);

  // How long the host waits at machine time `now` before the machine runs on, in
  // nanoseconds (nothing when <= 0): while the sound plays, until all but the
  // queue's length of the `ahead` frames at `rate` are played; while it fills, not
  // at all; else until the real-time clock comes to `now`.
  double wait_ns(machine_ns now, std::int64_t wall_ns, double ahead, double rate) const;

 private:
  Sound sound_ = Sound::none;
  std::int64_t queue_ms_ = SOUND_QUEUE_FIRST_MS;
  bool started_ = false;
  std::int64_t wall_origin_ = 0;
  machine_ns machine_origin_ = 0;
  int halvings_ = 0;
  machine_ns last_paced_ = 0;
};

}  // namespace pc
