// What each key does in the live window. Host keys, which the emulated keyboard
// never sees: Alt+Enter and F11 (fullscreen), Pause, F1 (frame counter), F2 (seek
// bar), F12 (screenshot), the seek keys: Left and Right (5 s back or on), Page Up
// and Page Down (a song position), Home (the start), 1 to 5 (a scene's start); and
// for studying the show (study_controls.h): comma and period (a frame step back or
// on while paused; with Shift, a song row), [ and ] (slower and faster), F3 (the
// tracker view), Shift or Ctrl with 1 to 6 (a channel muted or heard again; with 0
// all heard).
// Every other key the PC keyboard has goes to the emulated keyboard.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "hosts/seek_request.h"
#include "hosts/study_controls.h"

namespace pc {

struct WindowKey {
  enum class Action {
    emulated,
    fullscreen,
    pause,
    seek,
    seek_bar,
    frame_counter,
    screenshot,
    step,
    slower,
    faster,
    tracker_view,
    channel,
    none
  };
  Action action = Action::none;
  std::optional<SeekRequest> seek;  // for seek: from the machine time the viewer sees
  std::uint8_t scan_code = 0;       // for emulated: the PC's make code
  FrameStep step = FrameStep::forward;
  int channel = 0;  // for channel: 1 to 6, or 0 for all
};

// The key `scancode`, with the modifiers `mod` held, the viewer seeing machine
// time `seen`. A key the PC keyboard does not have does nothing.
WindowKey window_key(SDL_Scancode scancode, std::uint16_t mod, machine_ns seen);

}  // namespace pc
