// The tracker view's states on their way to the screen. A run hands one over at
// each frame's snapshot, where the program and the chip agree with the picture; a
// live host shows the frame later, when its sound is heard. The states wait here,
// a few seconds' worth, until their frame is the one shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "hosts/tracker_view.h"

namespace pc {

class TrackerStates {
 public:
  void keep(const TrackerViewState& state) {
    states_.push_back(state);
    if (states_.size() > MOST) states_.pop_front();
  }
  // A new run (a seek): the states of the old one are never shown.
  void forget() { states_.clear(); }
  // The state of frame `retrace`, or of the newest before it; nullptr if none. The
  // older ones are let go: the frames shown only move on.
  const TrackerViewState* for_frame(std::int64_t retrace) {
    while (states_.size() > 1 && states_[1].retrace <= retrace) states_.pop_front();
    if (states_.empty() || states_.front().retrace > retrace) return nullptr;
    return &states_.front();
  }

 private:
  // More than the sound queue ever holds ahead of the picture (about 4 s at 70 Hz).
  static constexpr std::size_t MOST = 300;
  std::deque<TrackerViewState> states_;  // oldest first
};

}  // namespace pc
