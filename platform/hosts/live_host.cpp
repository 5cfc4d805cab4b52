/*
 * Opens an SDL window, holds machine time back to the wall clock and shows each snapshot when its
 * time comes. Incoming frames are only queued; the pacing call does the rest: it ties the two
 * clocks together the first time, turns window events into scheduled keys, sleeps until the wall
 * clock catches up and presents the newest due snapshot. Presenting uses the renderer and the
 * screen texture unchecked, so construction must have succeeded first.
 */
#include "platform/hosts/live_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/hosts/png_writer.h"
#include "platform/hosts/scancodes.h"
#include "platform/machine.h"

namespace pc {

namespace {
constexpr int SHARP_WIDTH = 320 * 5;   // 5 x 6 blocks make the 1.2 : 1 pixels of mode 13h
constexpr int SHARP_HEIGHT = 200 * 6;  // and a 4:3 picture, before the smooth final scale
// Behind by more than this, the machine catches up instead of waiting.
constexpr machine_ns CATCH_UP_SLACK = 50 * NS_PER_MS;
}  // namespace

LiveHost::LiveHost(Options options) : options_(options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot open a window (") + SDL_GetError() + "); try --headless";
    // Each early return leaves the later handles null, which the destructor relies on to release
    // only what was created.
    return;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("quib", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, flags);
  if (window_ == nullptr) {
    error_ = std::string("cannot open a window (") + SDL_GetError() + "); try --headless";
    return;
  }
  // Vertical sync: each refresh of the display shows one whole frame, never a tear.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error_ = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return;
  }
  screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  // This texture is optional: without it, present() scales the small one straight to the window.
  sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_TARGET, SHARP_WIDTH, SHARP_HEIGHT);
  if (screen_ == nullptr) {
    error_ = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return;
  }
  // Nearest keeps each pixel a hard-edged block when enlarged to 5 x 6; linear then smooths only
  // the last step to the window's size.
  SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
  if (sharp_ != nullptr) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

// Textures go before the renderer that owns them, and the renderer before its window.
LiveHost::~LiveHost() {
  if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
  if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
  if (screen_ != nullptr) SDL_DestroyTexture(screen_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::int64_t LiveHost::wall_ns() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

machine_ns LiveHost::heard_time() const {
  // Until the first paced() call there is no origin to measure from.
  if (!started_) return 0;
  return machine_origin_ + (wall_ns() - wall_origin_);
}

// At most eight snapshots wait; a ninth pushes out the oldest, so the queue stays bounded when
// frames arrive faster than they are shown.
void LiveHost::frame(const Snapshot& snapshot) {
  // Shown once the world has caught up with its machine time (in paced).
  if (pending_.size() >= 8) pending_.pop_front();
  pending_.push_back(snapshot);
}

// With now at 1,000 ms, a heard time of 1,060 ms is returned as the time to catch up to, while
// 1,040 ms is within the slack and gives 1,000 back. The clock is read once, so the value tested
// is the value returned.
machine_ns LiveHost::catch_up_time(machine_ns now) {
  const machine_ns heard = heard_time();
  return heard > now + CATCH_UP_SLACK ? heard : now;
}

void LiveHost::paced(Machine& machine, machine_ns now) {
  // Both origins are taken together, so heard time starts out equal to now however long the setup
  // took.
  if (!started_) {
    started_ = true;
    wall_origin_ = wall_ns();
    machine_origin_ = now;
  }
  // Events come before the wait, so keys are stamped with the current machine time; those pressed
  // during the sleep are picked up by the next call.
  handle_events(machine, now);
  // Sleep until the world reaches this machine time.
  for (machine_ns ahead = now - heard_time(); ahead > 0; ahead = now - heard_time())
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<machine_ns>(ahead, 2 * NS_PER_MS)));
  // Show the newest snapshot that is due; older ones were never visible.
  bool due = false;
  // Relies on the queue being in time order: it stops at the first snapshot still in the future,
  // and each due one overwrites the last, so a single present covers them all.
  while (!pending_.empty() && pending_.front().time <= heard_time()) {
    shown_ = pending_.front();
    pending_.pop_front();
    due = true;
  }
  if (due) present(shown_);
}

void LiveHost::present(const Snapshot& snapshot) {
  const auto rgb = snapshot_rgb(snapshot);
  SDL_UpdateTexture(screen_, nullptr, rgb.data(), 320 * 3);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The largest 4:3 rectangle in the window, centred.
  SDL_Rect view{0, 0, w, h};
  // Cross-multiplying compares the shapes without fractions: 1920 x 1080 gives 5760 > 4320, so the
  // view is 1440 wide with 240 black on either side. A 960 x 720 window takes the other branch and
  // is filled exactly.
  if (w * 3 > h * 4) {
    view.w = h * 4 / 3;
    view.x = (w - view.w) / 2;
  } else {
    view.h = w * 3 / 4;
    view.y = (h - view.h) / 2;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (sharp_ != nullptr && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    // Drawing must go back to the window before the clear, or the clear would wipe the enlarged
    // picture just made.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, sharp_, nullptr, &view);
  } else {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, screen_, nullptr, &view);
  }
  SDL_RenderPresent(renderer_);
}

void LiveHost::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void LiveHost::handle_events(Machine& machine, machine_ns now) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      // Closing the window is Esc.
      machine.schedule_key(now, SCAN_ESC);
      // The release follows the press at the same machine time, so the program sees a complete
      // keystroke.
      machine.schedule_key(now, SCAN_ESC | BREAK_BIT);
    } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      const SDL_Keysym key = event.key.keysym;
      const bool down = event.type == SDL_KEYDOWN;
      // Host keys, which a DOS program could never see.
      if (key.scancode == SDL_SCANCODE_F11 || (key.scancode == SDL_SCANCODE_RETURN && (key.mod & KMOD_ALT) != 0)) {
        if (down && event.key.repeat == 0) toggle_fullscreen();
        continue;
      }
      // The host's auto-repeat is dropped; one held key schedules one press and one release.
      if (event.key.repeat != 0) continue;
      const std::uint8_t code = pc_scan_code(key.scancode);
      if (code != 0) machine.schedule_key(now, down ? code : static_cast<std::uint8_t>(code | BREAK_BIT));
    }
  }
}

}  // namespace pc
