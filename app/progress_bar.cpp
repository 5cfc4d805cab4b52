/*
 * Draws one line on standard error and redraws it in place, from machine time for the position and
 * wall time for the speed. update may be called as often as the caller likes; finish wipes the
 * line before other text is printed, and a later update draws it again.
 */
#include "app/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace quib::app {

namespace {

constexpr int BAR_WIDTH = 30;

// A steady clock, so that setting the system's time cannot upset the speed.
std::int64_t wall_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void format_show_time(pc::machine_ns t, char* out, std::size_t size) {
  // Cut to tenths, not rounded, with negatives shown as zero: 157134 ms is 1571 tenths, printed as
  // 2:37.1.
  const long long tenths = std::max<pc::machine_ns>(t, 0) / (pc::NS_PER_SECOND / 10);
  std::snprintf(out, size, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
}

// to_ is kept above from_, so update never divides by zero.
ProgressBar::ProgressBar(pc::machine_ns from, pc::machine_ns to)
    : enabled_(::isatty(STDERR_FILENO) != 0), from_(from), to_(std::max(to, from + 1)), wall_start_(wall_ns()) {}

void ProgressBar::update(pc::machine_ns now, std::int64_t frames) {
  if (!enabled_) return;
  const std::int64_t wall = wall_ns();
  if (wall - last_draw_ < pc::NS_PER_SECOND / 10) return;
  last_draw_ = wall;
  const double done = std::clamp(static_cast<double>(now - from_) / static_cast<double>(to_ - from_), 0.0, 1.0);
  const int filled = static_cast<int>(done * BAR_WIDTH);
  char bar[BAR_WIDTH + 1];
  for (int i = 0; i < BAR_WIDTH; ++i) bar[i] = i < filled ? '#' : '-';
  bar[BAR_WIDTH] = '\0';
  const double seconds = static_cast<double>(wall - wall_start_) / 1e9;
  const double fps = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
  // Time left at the speed so far, in machine time per wall second.
  const double speed = seconds > 0 ? static_cast<double>(now - from_) / 1e9 / seconds : 0.0;
  // 60 s of show in 10 s is a speed of 6, so 90 s more take 15 s. Past to_ this turns negative,
  // which prints as 0:00.0.
  const double left = speed > 0 ? static_cast<double>(to_ - now) / 1e9 / speed : 0.0;
  char at[24], total[24], remaining[24];
  format_show_time(now, at, sizeof at);
  format_show_time(to_, total, sizeof total);
  format_show_time(static_cast<pc::machine_ns>(left * 1e9), remaining, sizeof remaining);
  std::fprintf(stderr, "\r\033[Krecording [%s] %s / %s  %.0f fps  %.1fx  %s left", bar, at, total, fps, speed,
               remaining);
  std::fflush(stderr);
  on_screen_ = true;
}

void ProgressBar::finish() {
  if (!on_screen_) return;
  on_screen_ = false;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace quib::app
