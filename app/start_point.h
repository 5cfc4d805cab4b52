// --start-at: where the viewer wants the show to begin. The show runs unseen and
// fast up to the start point, from power-on or from a snapshot before it (its state
// at any moment depends on everything before); the start point only says when the
// viewer joins.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/show_watch.h"

namespace quib::app {

struct StartPoint {
  // The viewer's own seeks add two, for frame steps: a retrace (the run's first
  // frame is that retrace's), and the next song row after a retrace (its first
  // frame is the first retrace at or after the first row that begins later).
  enum class Kind { scene, order, time, retrace, next_row };
  Kind kind = Kind::scene;
  // Scene 1..5, song position 0..song length - 1, machine time in ms, or a retrace
  // number (retrace and next_row).
  int number = 1;

  std::string text() const;
};

// "1" to "5" (a scene), "order:N" (song position N) or a time in seconds ("95.5s",
// up to milliseconds); nothing, with a one-line `error`, for anything else.
std::optional<StartPoint> parse_start_point(std::string_view text, std::string& error);

// Calls `reached` once, the moment the show gets there: as the scene begins, in
// the timer interrupt in which the player starts the song position or that comes
// first at or after the time, or as the retrace begins.
void watch_for_start(ShowWatch& watch, const StartPoint& start, std::function<void()> reached);

}  // namespace quib::app
