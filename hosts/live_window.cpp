#include "hosts/live_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hosts/picture_copies.h"
#include "hosts/text_screen.h"
#include "hosts/wall_clock.h"
#include "hosts/window_renderer.h"
#include "pc/vga.h"

namespace pc {

namespace {

constexpr std::int64_t FRAME_NS = NS_PER_SECOND / VGA_HZ;
constexpr const char* NO_DISPLAY_ADVICE = "; try --record FILE or --headless";

// The display's refresh rate; 0 when it gives none (a virtual display).
int display_rate(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) return 0;
  return std::max(0, mode.refresh_rate);
}

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool asked_for_video_driver(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && SDL_strcasecmp(asked, driver) == 0;
}

// Why no window could be opened, as the viewer can mend it.
std::string missing_display() {
  if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) return "DISPLAY is not set";
  return std::string("cannot reach the display ") + std::getenv(is_set("DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY");
}

}  // namespace

LiveWindow::LiveWindow(bool fullscreen, int unknown_display_hz) : unknown_display_hz_(unknown_display_hz) {
  // Without a Wayland session, trying Wayland only prints the client library's
  // complaints: X11, else the console.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && !is_set("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("no display: ") + missing_display() + NO_DISPLAY_ADVICE;
    return;
  }
  // With no display to reach, SDL falls back to drivers that show nothing, and the
  // whole show would play unseen: only on purpose (SDL_VIDEODRIVER names them).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !asked_for_video_driver(driver)) {
    error_ = std::string("no display: ") + missing_display() + NO_DISPLAY_ADVICE;
    return;
  }
  window_ = SDL_CreateWindow("quib", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error_ = std::string("cannot open a window (") + SDL_GetError() + "); try --headless";
    return;
  }
  // Vertical sync: each refresh of the display shows one whole frame, never a tear.
  // Not on a display that gives no refresh rate: SDL would then hold each present
  // to a made-up 60 Hz, and the frames would not be shown as they fall due.
  renderer_ = create_window_renderer(window_, display_rate(window_) > 0);
  if (renderer_ == nullptr) {
    error_ = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return;
  }
  screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (screen_ == nullptr) {
    error_ = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return;
  }
  SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
  text_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, TextScreen::WIDTH,
                            TextScreen::HEIGHT);
  if (text_ != nullptr) SDL_SetTextureScaleMode(text_, SDL_ScaleModeNearest);
  if (fullscreen)
    set_fullscreen(true);
  else
    read_display_rate();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

LiveWindow::~LiveWindow() {
  sharp_.release();
  text_sharp_.release();
  for (SDL_Texture* texture : {text_, screen_})
    if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // And what SDL started for itself on the way (its D-Bus connection, for one).
  SDL_Quit();
}

void LiveWindow::draw_screen(const std::uint8_t* rgb, const SDL_Rect& covered) {
  present_begun_ns_ = steady_ns();
  draw(screen_, sharp_, rgb, SCREEN_WIDTH * 3, covered);
}

bool LiveWindow::draw_text_screen(const std::uint8_t* rgb) {
  if (text_ == nullptr) return false;
  draw(text_, text_sharp_, rgb, TextScreen::WIDTH * 3, {});
  return true;
}

void LiveWindow::present() {
  SDL_RenderPresent(renderer_);
  if (present_begun_ns_ < 0) return;
  // An eighth of each new time: steady against the odd slow one; never more than a
  // frame (a stall is not the renderer's pace).
  const std::int64_t took = std::min<std::int64_t>(steady_ns() - present_begun_ns_, FRAME_NS);
  present_lead_ns_ += (took - present_lead_ns_) / 8;
  present_begun_ns_ = -1;
}

void LiveWindow::draw(SDL_Texture* source, SharpTarget& sharp_target, const std::uint8_t* rgb, int pitch,
                      const SDL_Rect& covered) {
  SDL_UpdateTexture(source, nullptr, rgb, pitch);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect view = picture_view(w, h);
  int source_w = 0, source_h = 0;
  SDL_QueryTexture(source, nullptr, nullptr, &source_w, &source_h);
  // Whole blocks of the source first, then smoothly to the view; straight to the
  // view where the renderer cannot draw into a texture.
  SDL_Texture* shown = source;
  SDL_Texture* sharp = sharp_target.for_view(renderer_, source_w, source_h, view.w, view.h);
  if (sharp != nullptr && SDL_SetRenderTarget(renderer_, sharp) == 0) {
    SDL_RenderCopy(renderer_, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = sharp;
  }
  int shown_w = 0, shown_h = 0;
  SDL_QueryTexture(shown, nullptr, nullptr, &shown_w, &shown_h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  for (const PictureCopy& copy : copies_outside(shown_w, shown_h, view, covered))
    SDL_RenderCopy(renderer_, shown, &copy.from, &copy.to);
}

bool LiveWindow::is_fullscreen() const {
  // Either kind of SDL's fullscreen has this bit.
  return bare_fullscreen_.on() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void LiveWindow::set_fullscreen(bool on) {
  if (!has_window_manager(window_)) {
    bare_fullscreen_.set(window_, on);
    read_display_rate();
    return;
  }
  // At the VGA's 70 Hz where the display offers that rate at its desktop size: every
  // frame is then shown as it came. Otherwise over the desktop, at its own rate.
  bool vga_mode = false;
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_DisplayMode wanted{}, closest{};
  if (on && SDL_GetDesktopDisplayMode(display, &wanted) == 0) {
    wanted.refresh_rate = VGA_HZ;
    vga_mode = SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr &&
               near_vga_rate(closest.refresh_rate) && SDL_SetWindowDisplayMode(window_, &closest) == 0 &&
               SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
  }
  if (!vga_mode) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  read_display_rate();
}

void LiveWindow::read_display_rate() {
  // A display that gives no rate has no refresh to meet: each frame shows as it
  // falls due, as on a 70 Hz one.
  const int given = display_rate(window_);
  const int hz = given > 0 ? given : unknown_display_hz_;
  display_hz_ = hz > 0 ? hz : VGA_HZ;
  refresh_.set_rate(hz);
}

}  // namespace pc
