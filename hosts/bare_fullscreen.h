// Fullscreen on an X display with no window manager (a kiosk, a bare X server, a
// virtual display): there nobody acts on SDL's fullscreen request, and SDL would
// draw for the whole screen into the window as it was, cutting the picture. The
// window is then made to cover the screen by itself (an X server applies a
// window's own move and resize when no manager stands between), and put back.
#pragma once

struct SDL_Window;

namespace pc {

// Whether a window manager looks after the window (always, off X11).
bool has_window_manager(SDL_Window* window);

class BareFullscreen {
 public:
  bool on() const { return on_; }
  // Covers the window's display with it, or puts it back where and as large as it was.
  void set(SDL_Window* window, bool on);

 private:
  bool on_ = false;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;  // the window before
};

}  // namespace pc
