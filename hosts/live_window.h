// The live window itself (SDL2): the window, its renderer, and the textures that
// show the 320 x 200 screen and the 720 x 400 text-mode screen in the largest 4:3
// rectangle the window has, sharply scaled (sharp_target.h). It follows the
// display's refresh rate, and goes fullscreen at 70 Hz where the display offers
// that mode; with no window manager it covers the screen itself.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <string>

#include "hosts/bare_fullscreen.h"
#include "hosts/refresh_timer.h"
#include "hosts/sharp_target.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pc {

// Displays give whole hertz: a 70.086 Hz mode says 70.
inline constexpr int VGA_HZ = 70;
inline bool near_vga_rate(int hz) { return hz >= VGA_HZ - 1 && hz <= VGA_HZ + 1; }

class LiveWindow {
 public:
  // Opens the window; on failure `error()` says why. `unknown_display_hz`: the
  // refresh rate of a display that gives none (0: each frame as it falls due).
  LiveWindow(bool fullscreen, int unknown_display_hz);
  // Ends SDL as a whole: the last of the window's parts to go.
  ~LiveWindow();
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  const std::string& error() const { return error_; }
  SDL_Renderer* renderer() const { return renderer_; }

  // Draws a 320 x 200 RGB screen; the present's time is measured from here. It may
  // leave out `covered`, which is to be drawn over, opaque, before the present.
  void draw_screen(const std::uint8_t* rgb, const SDL_Rect& covered = {});
  // Draws the 720 x 400 RGB text-mode screen; false where it cannot.
  bool draw_text_screen(const std::uint8_t* rgb);
  // Puts what was drawn on screen.
  void present();
  // How long a present takes to reach the screen (drawing, scaling, handing it to
  // the display), followed as it goes: with no refresh to meet, a frame is drawn
  // that much before its sound, to be on screen as the sound plays.
  std::int64_t present_lead_ns() const { return present_lead_ns_; }

  // The display's rate, read again when the window moves to another display.
  void read_display_rate();
  int display_hz() const { return display_hz_; }
  RefreshTimer& refresh() { return refresh_; }
  const RefreshTimer& refresh() const { return refresh_; }

  bool is_fullscreen() const;
  void set_fullscreen(bool on);

 private:
  void draw(SDL_Texture* source, SharpTarget& sharp, const std::uint8_t* rgb, int pitch, const SDL_Rect& covered);

  std::string error_;
  int unknown_display_hz_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;   // 320 x 200, the snapshot's pixels
  SharpTarget sharp_;               // whole blocks of it, for the view
  SDL_Texture* text_ = nullptr;     // 720 x 400, the text-mode screen
  SharpTarget text_sharp_;          // whole blocks of it, for the view
  BareFullscreen bare_fullscreen_;  // where no window manager would make it so
  RefreshTimer refresh_;
  int display_hz_ = 60;
  std::int64_t present_begun_ns_ = -1;
  std::int64_t present_lead_ns_ = 0;
};

}  // namespace pc
