#include "app/seek_plan.h"

#include <algorithm>

#include "program/show_events.h"

namespace quib::app {

namespace {
// One pass of the module ends at 157.1 s: the latest a seek goes is a moment before.
constexpr std::int64_t LAST_SEEK_MS = 156'000;
// Page Up within this of a song position's start goes to the one before.
constexpr pc::machine_ns BACK_TO_PREVIOUS = 2 * pc::NS_PER_SECOND;
}  // namespace

void ShowMap::watch(ShowWatch& watch, std::function<void()> changed) {
  pc::Machine& machine = watch.machine();
  watch.on_scene([this, &machine, changed = std::move(changed)](int scene) {
    scene_starts_[scene] = machine.now();
    changed();
  });
  watch.on_timer_interrupt([this, &machine, last = -1]() mutable {
    const int position = music_position().song_order - 1;
    if (position != last && position >= 0) position_starts_.emplace(position, machine.now());
    last = position;
  });
}

void ShowMap::add_scene_starts(const std::map<int, pc::machine_ns>& starts) {
  for (const auto& [scene, at] : starts) scene_starts_.emplace(scene, at);
}

std::vector<pc::machine_ns> ShowMap::scene_starts() const {
  std::vector<pc::machine_ns> starts;
  for (const auto& [scene, at] : scene_starts_) starts.push_back(at);
  return starts;
}

int ShowMap::position_at(pc::machine_ns t) const {
  int found = -1;
  for (const auto& [position, at] : position_starts_)
    if (at <= t) found = position;
  return found;
}

StartPoint ShowMap::target(const pc::SeekRequest& seek) const {
  using Kind = pc::SeekRequest::Kind;
  if (seek.kind == Kind::scene)
    return {StartPoint::Kind::scene, static_cast<int>(std::clamp<std::int64_t>(seek.value, 1, 5))};
  if (seek.kind == Kind::song_position) {
    const int now = position_at(seek.from);
    if (now >= 0) {
      int position = now + static_cast<int>(seek.value);
      if (seek.value < 0 && seek.from - position_starts_.at(now) > BACK_TO_PREVIOUS) position = now;
      if (position <= 0) return {StartPoint::Kind::time, 0};
      if (position < song_positions()) return {StartPoint::Kind::order, position};
    }
    // Unknown here, or past the last: five seconds that way instead.
    const std::int64_t ms = seek.from / pc::NS_PER_MS + 5000 * seek.value;
    return {StartPoint::Kind::time, static_cast<int>(std::clamp<std::int64_t>(ms, 0, LAST_SEEK_MS))};
  }
  return {StartPoint::Kind::time, static_cast<int>(std::clamp<std::int64_t>(seek.value, 0, LAST_SEEK_MS))};
}

}  // namespace quib::app
