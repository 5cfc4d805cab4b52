// The tracker view over the live window's picture (F3): what the music does at the
// frame on screen (the states wait in tracker_states.h until their frame shows).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "hosts/tracker_states.h"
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
    states_.forget();
  }
  // At the snapshot of each frame, while shown: the view's state for it.
  void keep(const TrackerViewState& state) { states_.keep(state); }
  // A new run (a seek): the states of the old one are never shown.
  void forget() { states_.forget(); }
  // Over the picture of `shown`, in the window's bottom left.
  void draw(SDL_Renderer* renderer, const Snapshot& shown);

 private:
  bool shown_ = false;
  TrackerStates states_;
  TrackerView view_;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace pc
