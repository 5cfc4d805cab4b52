/*
 * Sorts a key press into one action by a chain of tests in which the first match wins. The tests
 * that look at the modifiers come before the seek keys, which ignore them, and the emulated
 * keyboard gets only what no earlier test took. Nothing is kept between calls: the result only
 * describes the action.
 */
#include "hosts/window_keys.h"

#include <algorithm>

#include "hosts/scancodes.h"

namespace pc {

namespace {

std::optional<SeekRequest> seek_for_key(SDL_Scancode scancode, machine_ns from) {
  using Kind = SeekRequest::Kind;
  const auto ms = from / NS_PER_MS;
  switch (scancode) {
    // Held at the start: at 3200 ms, 5 s back would be -1800, so the target becomes 0.
    case SDL_SCANCODE_LEFT: return SeekRequest{Kind::time, std::max<std::int64_t>(0, ms - 5000), from};
    case SDL_SCANCODE_RIGHT: return SeekRequest{Kind::time, ms + 5000, from};
    case SDL_SCANCODE_PAGEUP: return SeekRequest{Kind::song_position, -1, from};
    case SDL_SCANCODE_PAGEDOWN: return SeekRequest{Kind::song_position, 1, from};
    case SDL_SCANCODE_HOME: return SeekRequest{Kind::time, 0, from};
    case SDL_SCANCODE_1:
    case SDL_SCANCODE_2:
    case SDL_SCANCODE_3:
    case SDL_SCANCODE_4:
    case SDL_SCANCODE_5: return SeekRequest{Kind::scene, scancode - SDL_SCANCODE_1 + 1, from};
    default: return std::nullopt;
  }
}

}  // namespace

WindowKey window_key(SDL_Scancode scancode, std::uint16_t mod, machine_ns seen) {
  using Action = WindowKey::Action;
  const auto host_key = [](Action action) { return WindowKey{action, std::nullopt, 0}; };
  if (scancode == SDL_SCANCODE_PERIOD || scancode == SDL_SCANCODE_COMMA)
    return {Action::step, std::nullopt, 0, frame_step(scancode == SDL_SCANCODE_COMMA, (mod & KMOD_SHIFT) != 0)};
  // Must stay ahead of seek_for_key, which would take Shift+3 as a seek to scene 3.
  if ((mod & (KMOD_CTRL | KMOD_SHIFT)) != 0 && scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    // SDL numbers the digit keys 1 to 9, then 0.
    const int channel = scancode == SDL_SCANCODE_0 ? 0 : scancode - SDL_SCANCODE_1 + 1;
    // Shift or Ctrl with 7 to 9 ends here, so these never reach the emulated keyboard.
    if (channel > 6) return host_key(Action::none);
    WindowKey key = host_key(Action::channel);
    key.channel = channel;
    return key;
  }
  if (scancode == SDL_SCANCODE_F3) return host_key(Action::tracker_view);
  if (scancode == SDL_SCANCODE_LEFTBRACKET) return host_key(Action::slower);
  if (scancode == SDL_SCANCODE_RIGHTBRACKET) return host_key(Action::faster);
  // Return without Alt goes on to the scan code lookup at the end.
  if (scancode == SDL_SCANCODE_F11 || (scancode == SDL_SCANCODE_RETURN && (mod & KMOD_ALT) != 0))
    return host_key(Action::fullscreen);
  if (scancode == SDL_SCANCODE_PAUSE) return host_key(Action::pause);
  if (auto seek = seek_for_key(scancode, seen)) return {Action::seek, seek, 0};
  if (scancode == SDL_SCANCODE_F2) return host_key(Action::seek_bar);
  if (scancode == SDL_SCANCODE_F1) return host_key(Action::frame_counter);
  if (scancode == SDL_SCANCODE_F12) return host_key(Action::screenshot);
  const std::uint8_t code = pc_scan_code(scancode);
  // A scan code of 0 means there is nothing to pass on to the emulated keyboard.
  if (code == 0) return host_key(Action::none);
  return {Action::emulated, std::nullopt, code};
}

}  // namespace pc
