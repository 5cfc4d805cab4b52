// The tracker view over the live window's picture (F3): what the music does at the
// frame on screen. The run hands over the view's state at each frame's snapshot,
// where the program and the chip agree with the picture; the window shows frames
// later, when their sound is heard, so the states wait here, a few seconds' worth,
// until their frame is the one shown.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>

#include "hosts/tracker_view.h"
#include "pc/host.h"

namespace pc {

class TrackerOverlay {
 public:
  TrackerOverlay() = default;
  ~TrackerOverlay();
  TrackerOverlay(const TrackerOverlay&) = delete;
  TrackerOverlay& operator=(const TrackerOverlay&) = delete;

  bool shown() const { return shown_; }
  void toggle() {
    shown_ = !shown_;
    states_.clear();
  }
  // At the snapshot of each frame, while shown: the view's state for it.
  void keep(const TrackerViewState& state);
  // A new run (a seek): the states of the old one are never shown.
  void forget() { states_.clear(); }
  // Over the picture of `shown`, in the window's bottom left.
  void draw(SDL_Renderer* renderer, const Snapshot& shown);

 private:
  bool shown_ = false;
  std::deque<TrackerViewState> states_;  // oldest first
  TrackerView view_;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace pc
