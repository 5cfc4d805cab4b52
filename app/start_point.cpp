/*
 * Reads a start point from its command-line text, words one for messages, and tells a caller when
 * a running show gets there. parse_start_point tells the forms apart by prefix and suffix; no text
 * gives the retrace and next_row kinds, which other code has to set. watch_for_start hangs
 * callbacks on the ShowWatch for the kind asked, and each condition passes through one shared
 * flag. Song positions and rows are not announced: they are found by polling music_position() in
 * timer interrupts.
 */
#include "app/start_point.h"

#include <cstdio>
#include <memory>

#include "program/show_events.h"

namespace quib::app {

namespace {

// Times past the show's end (157 s) are refused: nothing would be shown.
constexpr int SHOW_MS_MOST = 157'000;

// Takes one to four digits and nothing else, so the value is at most 9999 and cannot overflow. A
// sign, a space or an empty text fails, and `out` is written only on success.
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
  if (kind == Kind::scene) return "scene " + std::to_string(number);
  if (kind == Kind::order) return "order:" + std::to_string(number);
  if (kind == Kind::retrace) return "retrace " + std::to_string(number);
  if (kind == Kind::next_row) return "the row after retrace " + std::to_string(number);
  char seconds[32];
  // The remainder is padded to three digits, so 95005 ms reads "95.005s" and not "95.5s".
  std::snprintf(seconds, sizeof seconds, "%d.%03ds", number / 1000, number % 1000);
  return seconds;
}

std::optional<StartPoint> parse_start_point(std::string_view text, std::string& error) {
  StartPoint start;
  const int positions = song_positions();
  // Tested before the 's' suffix, so "order:5s" is refused as a position instead of being read as
  // a time.
  if (text.substr(0, 6) == "order:") {
    start.kind = StartPoint::Kind::order;
    if (!parse_small_number(text.substr(6), start.number) || start.number >= positions) {
      error = "--start-at order:N takes a song position from 0 to " + std::to_string(positions - 1) + ", not '" +
              std::string(text) + "'";
      return std::nullopt;
    }
    return start;
  }
  if (!text.empty() && text.back() == 's') {
    // Seconds, with up to three decimals: whole milliseconds of machine time.
    const std::string_view seconds = text.substr(0, text.size() - 1);
    const auto point = seconds.find('.');
    const std::string_view whole = seconds.substr(0, point);
    std::string fraction(point == std::string_view::npos ? "" : seconds.substr(point + 1));
    int s = 0, ms = 0;
    // For "95.5s" the fraction "5" is padded to "500", giving 95 s and 500 ms. The length test has
    // to come before the padding, where 3 - size would wrap round for a longer fraction. "95.s"
    // and ".5s" are both refused.
    const bool fits = parse_small_number(whole, s) && fraction.size() <= 3 &&
                      (point == std::string_view::npos || !fraction.empty()) &&
                      (fraction.empty() || parse_small_number(fraction.append(3 - fraction.size(), '0'), ms));
    if (!fits || s * 1000 + ms > SHOW_MS_MOST) {
      error = "--start-at takes a time in seconds from 0s to " + std::to_string(SHOW_MS_MOST / 1000) +
              "s (up to three decimals), not '" + std::string(text) + "'";
      return std::nullopt;
    }
    start.kind = StartPoint::Kind::time;
    start.number = s * 1000 + ms;
    return start;
  }
  // The kind is still the default, scene, so only the number has to be filled in.
  if (!parse_small_number(text, start.number) || start.number < 1 || start.number > 5) {
    error = "--start-at takes a scene from 1 to 5, order:N or a time such as 95.5s, not '" + std::string(text) + "'";
    return std::nullopt;
  }
  return start;
}

void watch_for_start(ShowWatch& watch, const StartPoint& start, std::function<void()> reached) {
  // The callbacks hold copies of `fire`; the flag is shared so that one firing silences every
  // copy.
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
  if (start.kind == StartPoint::Kind::time) {
    pc::Machine& machine = watch.machine();
    const pc::machine_ns at = start.number * pc::NS_PER_MS;
    // An interrupt seldom falls exactly on the time asked, hence a comparison that stays true
    // afterwards and relies on `fire` to act once.
    watch.on_timer_interrupt([fire, at, &machine]() mutable {
      if (machine.now() >= at) fire();
    });
    return;
  }
  if (start.kind == StartPoint::Kind::retrace) {
    watch.on_retrace([fire, retrace = start.number](std::int64_t k) mutable {
      if (k == retrace) fire();
    });
    return;
  }
  if (start.kind == StartPoint::Kind::next_row) {
    // A row begins in the timer interrupt where the player's order or row changes;
    // its first frame is the retrace that comes next (or begins in that moment).
    pc::Machine& machine = watch.machine();
    const pc::machine_ns after = pc::retrace_start(start.number);
    auto row_begun = std::make_shared<bool>(false);
    // The first interrupt only records the position: without `seen`, the difference from an empty
    // MusicPosition would pass for a new row. A row beginning exactly at `after` does not count,
    // as the test is strict.
    watch.on_timer_interrupt([row_begun, after, &machine, last = MusicPosition{}, seen = false]() mutable {
      const MusicPosition now = music_position();
      const bool changed = seen && (now.song_order != last.song_order || now.song_row != last.song_row);
      if (changed && machine.now() > after) *row_begun = true;
      last = now;
      seen = true;
    });
    watch.on_retrace([fire, row_begun](std::int64_t) mutable {
      if (*row_begun) fire();
    });
    return;
  }
  // song_order names the next position: it becomes N + 1 as position N starts.
  const int next = start.number + 1;
  // For order:0 this waits for song_order 1. The equality holds for as long as the position plays,
  // and the first interrupt that sees it fires.
  watch.on_timer_interrupt([fire, next]() mutable {
    if (music_position().song_order == next) fire();
  });
}

}  // namespace quib::app
