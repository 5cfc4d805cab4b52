#include "app/start_point.h"

#include <memory>

#include "program/show_events.h"

namespace quib::app {

namespace {

bool parse_small_number(std::string_view text, int& out) {
  if (text.empty() || text.size() > 4) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace

std::string StartPoint::text() const {
  return kind == Kind::scene ? "scene " + std::to_string(number) : "order:" + std::to_string(number);
}

std::optional<StartPoint> parse_start_point(std::string_view text, std::string& error) {
  StartPoint start;
  const int positions = song_positions();
  if (text.substr(0, 6) == "order:") {
    start.kind = StartPoint::Kind::order;
    if (!parse_small_number(text.substr(6), start.number) || start.number >= positions) {
      error = "--start-at order:N takes a song position from 0 to " + std::to_string(positions - 1) + ", not '" +
              std::string(text) + "'";
      return std::nullopt;
    }
    return start;
  }
  if (!parse_small_number(text, start.number) || start.number < 1 || start.number > 5) {
    error = "--start-at takes a scene from 1 to 5 or order:N, not '" + std::string(text) + "'";
    return std::nullopt;
  }
  return start;
}

void watch_for_start(ShowWatch& watch, const StartPoint& start, std::function<void()> reached) {
  auto done = std::make_shared<bool>(false);
  auto fire = [done, reached = std::move(reached)] {
    if (*done) return;
    *done = true;
    reached();
  };
  if (start.kind == StartPoint::Kind::scene) {
    watch.on_scene([fire, scene = start.number](int s) mutable {
      if (s == scene) fire();
    });
    return;
  }
  // song_order names the next position: it becomes N + 1 as position N starts.
  const int next = start.number + 1;
  watch.on_timer_interrupt([fire, next]() mutable {
    if (music_position().song_order == next) fire();
  });
}

}  // namespace quib::app
