#include "hosts/bare_fullscreen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>

namespace pc {

namespace {

// Xlib, as SDL has already loaded it (SDL opens it at run time: quib does not link it).
struct Xlib {
  decltype(&XInternAtom) intern_atom = nullptr;
  decltype(&XGetWindowProperty) get_window_property = nullptr;
  decltype(&XFree) free = nullptr;
  bool ok() const { return intern_atom != nullptr && get_window_property != nullptr && free != nullptr; }
};

Xlib loaded_xlib() {
  Xlib xlib;
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return xlib;
  xlib.intern_atom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(library, "XInternAtom"));
  xlib.get_window_property = reinterpret_cast<decltype(&XGetWindowProperty)>(dlsym(library, "XGetWindowProperty"));
  xlib.free = reinterpret_cast<decltype(&XFree)>(dlsym(library, "XFree"));
  dlclose(library);  // still held by SDL
  return xlib;
}

}  // namespace

bool has_window_manager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  const Xlib xlib = loaded_xlib();
  if (!xlib.ok()) return true;
  // A manager that follows the desktop conventions names its own check window on
  // the root window; with none running, the atom does not even exist.
  Display* display = info.info.x11.display;
  const Atom check = xlib.intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = xlib.get_window_property(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &items, &after, &data);
  if (data != nullptr) xlib.free(data);
  return status == Success && items > 0;
}

void BareFullscreen::set(SDL_Window* window, bool on) {
  if (on == on_) return;
  if (on) {
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) != 0) return;
    SDL_GetWindowPosition(window, &x_, &y_);
    SDL_GetWindowSize(window, &width_, &height_);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
  } else {
    SDL_SetWindowSize(window, width_, height_);
    SDL_SetWindowPosition(window, x_, y_);
  }
  on_ = on;
}

}  // namespace pc
