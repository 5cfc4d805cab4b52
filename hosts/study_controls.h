// What a viewer studying the show has in a live host (the window, the page), beside
// the pause: frame steps and slow motion.
//
// Frame steps, while paused: one retrace back or on, or to the first frame of the
// previous or next song row. Each is a seek to an exact retrace (seek_request.h): a
// run from the newest snapshot before it joins there and is held at its first frame,
// which is the frame a run from power-on shows at that retrace. Steps are silent.
//
// Slow motion: machine time runs at 1/2, 1/4 or 1/8 of real time (the pacer's real-
// time clock, live_pacing.h). The sound is off meanwhile: the card's sound slowed
// like a tape would be an octave down at 1/2 and three at 1/8, of no use for
// studying the picture. Back at full speed the host joins again at the frame on
// screen, with its sound, so that picture and sound are in step at once.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/seek_request.h"

namespace pc {

enum class FrameStep { back, forward, row_back, row_forward };

// A frame's step or a song row's, back or on.
constexpr FrameStep frame_step(bool back, bool by_row) {
  if (by_row) return back ? FrameStep::row_back : FrameStep::row_forward;
  return back ? FrameStep::back : FrameStep::forward;
}

// The seek `step` makes from the frame on screen, retrace `shown` begun at `shown_time`.
SeekRequest step_seek(FrameStep step, std::int64_t shown, machine_ns shown_time);

// The seek that joins again at the frame on screen (after slow motion).
inline SeekRequest rejoin_seek(std::int64_t shown, machine_ns shown_time) {
  return {SeekRequest::Kind::retrace, shown, shown_time};
}

// What the screen says of a speed, 1 / 2^halvings: "slow motion 1/4: sound off",
// "full speed".
std::string slow_motion_notice(int halvings);

class SlowMotion {
 public:
  // Machine time runs at 1 / 2^halvings of real time: 1, 1/2, 1/4, 1/8.
  static constexpr int MOST_HALVINGS = 3;

  int halvings() const { return halvings_; }
  bool slowed() const { return halvings_ > 0; }
  // One speed down or up; false at the end already.
  bool slower();
  bool faster();
  std::string notice() const { return slow_motion_notice(halvings_); }

 private:
  int halvings_ = 0;
};

}  // namespace pc
