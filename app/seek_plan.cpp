#include "app/seek_plan.h"

#include <algorithm>

#include "program/show_events.h"

namespace quib::app {

namespace {
// One pass of the module ends at 157.1 s: the latest a seek goes is a moment before.
constexpr std::int64_t LAST_SEEK_MS = 156'000;
// And the latest retrace a step goes to, a moment before too.
constexpr std::int64_t LAST_STEP_RETRACE = LAST_SEEK_MS * 70 / 1000;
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
  // A row begins where the player's order or row changes; a run's first interrupt
  // (it may have begun from a snapshot) has nothing to compare with.
  watch.on_timer_interrupt([this, &machine, last = MusicPosition{}, seen = false]() mutable {
    const MusicPosition now = music_position();
    if (seen && (now.song_order != last.song_order || now.song_row != last.song_row)) row_starts_.insert(machine.now());
    last = now;
    seen = true;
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

StartPoint ShowMap::row_back_from(std::int64_t shown) const {
  // Row start r has its first frame before `shown` when r <= the start of retrace
  // shown - 1; the latest such row.
  const std::int64_t before = std::max<std::int64_t>(1, shown - 1);
  auto row = row_starts_.upper_bound(pc::retrace_start(before));
  if (row == row_starts_.begin()) return {StartPoint::Kind::retrace, static_cast<int>(before)};
  --row;
  return {StartPoint::Kind::retrace, static_cast<int>(pc::Vga::retraces_begun(*row - 1))};
}

StartPoint ShowMap::target(const pc::SeekRequest& seek) const {
  using Kind = pc::SeekRequest::Kind;
  if (seek.kind == Kind::retrace)
    return {StartPoint::Kind::retrace, static_cast<int>(std::clamp<std::int64_t>(seek.value, 1, LAST_STEP_RETRACE))};
  if (seek.kind == Kind::row) {
    // The frame shown began its retrace at `from`.
    const std::int64_t shown = pc::Vga::retraces_begun(seek.from) - 1;
    if (seek.value < 0) return row_back_from(shown);
    return {StartPoint::Kind::next_row, static_cast<int>(std::clamp<std::int64_t>(shown, 1, LAST_STEP_RETRACE))};
  }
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
