// The live window's pause and fullscreen, as the viewer asks for them. A fullscreen
// switch holds the host up for a tenth of a second or more (the window and its
// drawing surface are made anew): it waits until the queued sound covers that, or
// half a second in any case.
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

class WindowModes {
 public:
  static constexpr std::int64_t LONGEST_FULLSCREEN_WAIT_NS = NS_PER_SECOND / 2;

  bool paused() const { return paused_; }
  void toggle_pause() { paused_ = !paused_; }
  void end_pause() { paused_ = false; }

  // Alt+Enter or F11 at wall time `now_ns`; nothing while a switch waits already.
  void ask_fullscreen(std::int64_t now_ns) {
    if (fullscreen_wanted_) return;
    fullscreen_wanted_ = true;
    fullscreen_wanted_ns_ = now_ns;
  }
  bool fullscreen_asked() const { return fullscreen_wanted_; }
  // Whether the switch asked for is to be made now, the queued sound `covering`
  // it or not; once it is, it is no longer asked for.
  bool fullscreen_due(bool covering, std::int64_t now_ns) {
    if (!fullscreen_wanted_) return false;
    if (!covering && now_ns - fullscreen_wanted_ns_ < LONGEST_FULLSCREEN_WAIT_NS) return false;
    fullscreen_wanted_ = false;
    return true;
  }

 private:
  bool paused_ = false;
  bool fullscreen_wanted_ = false;
  std::int64_t fullscreen_wanted_ns_ = 0;
};

}  // namespace pc
