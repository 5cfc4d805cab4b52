// --start-at: where the viewer wants the show to begin. The show always runs from
// power-on (its state at any moment depends on everything before), unseen and fast
// up to the start point; the start point only says when the viewer joins.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/show_watch.h"

namespace quib::app {

struct StartPoint {
  enum class Kind { scene, order };
  Kind kind = Kind::scene;
  int number = 1;  // scene 1..5, or song position 0..song length - 1

  std::string text() const;
};

// "1" to "5" (a scene) or "order:N" (song position N); nothing, with a one-line
// `error`, for anything else.
std::optional<StartPoint> parse_start_point(std::string_view text, std::string& error);

// Calls `reached` once, the moment the show gets there: as the scene begins, or
// in the timer interrupt in which the player starts the song position.
void watch_for_start(ShowWatch& watch, const StartPoint& start, std::function<void()> reached);

}  // namespace quib::app
