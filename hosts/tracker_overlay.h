// The tracker view over the live window's picture (F3): what the music does at the
// frame on screen (the states wait in tracker_states.h until their frame shows).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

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

  // Where the view goes in a window of w x h: its bottom left, half its width at
  // 1280 and up (whole pixels of the font), else as much of it as fits.
  static SDL_Rect place(int w, int h);
  // The part of the window draw() will cover, opaque, over the picture of `shown`;
  // empty where it draws nothing. The picture need not be drawn there.
  SDL_Rect cover(SDL_Renderer* renderer, const Snapshot& shown);
  // Over the picture of `shown`.
  void draw(SDL_Renderer* renderer, const Snapshot& shown);

 private:
  bool make_texture(SDL_Renderer* renderer);
  void upload(TrackerView::ChangedLines lines);

  bool shown_ = false;
  TrackerStates states_;
  std::optional<TrackerView> view_;  // in the texture's order, made with it
  SDL_Texture* texture_ = nullptr;
  bool failed_ = false;
};

}  // namespace pc
