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
  enum class Kind { scene, order, time };
  Kind kind = Kind::scene;
  int number = 1;  // scene 1..5, song position 0..song length - 1, or machine time in ms

  std::string text() const;
};

// "1" to "5" (a scene), "order:N" (song position N) or a time in seconds ("95.5s",
// up to milliseconds); nothing, with a one-line `error`, for anything else.
std::optional<StartPoint> parse_start_point(std::string_view text, std::string& error);

// Calls `reached` once, the moment the show gets there: as the scene begins, or
// in the timer interrupt in which the player starts the song position or that
// comes first at or after the time.
void watch_for_start(ShowWatch& watch, const StartPoint& start, std::function<void()> reached);

}  // namespace quib::app
