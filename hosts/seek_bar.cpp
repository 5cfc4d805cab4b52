/*
 * Paints a seek bar into an RGBA buffer that the object keeps and reuses. Each draw starts with a
 * backdrop over everything, then layers scene blocks, the played strip, the marker and a line of
 * text, so the order of the calls decides what stays visible. The returned reference is to that
 * same buffer, which the next draw overwrites.
 */
#include "hosts/seek_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hosts/text_font.h"

namespace pc {

namespace {
constexpr int MARGIN = 8;
constexpr int BAR_TOP = 24;
constexpr int BAR_BOTTOM = 36;

// Cuts off below a tenth instead of rounding: 83,450 ms is 834 tenths, shown as 1:23.4.
void show_time(machine_ns t, char* out, std::size_t size) {
  const long long tenths = t / (NS_PER_MS * 100);
  std::snprintf(out, size, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
}
}  // namespace

// The right and bottom edges are exclusive, and parts outside the buffer are clipped. Pixels are
// replaced, alpha included, not blended.
void SeekBar::fill(int x0, int y0, int x1, int y1, std::uint8_t grey, std::uint8_t alpha) {
  for (int y = std::max(0, y0); y < std::min(HEIGHT, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(WIDTH, x1); ++x) {
      std::uint8_t* p = &pixels_[static_cast<std::size_t>((y * WIDTH + x) * 4)];
      p[0] = p[1] = p[2] = grey;
      p[3] = alpha;
    }
}

// The top bit of a glyph row is its leftmost dot; unset dots leave the background as it is.
void SeekBar::text(int x, int y, const char* line) {
  for (; *line != '\0'; ++line, x += TEXT_GLYPH_WIDTH) {
    const TextGlyph& glyph = text_glyph(static_cast<unsigned char>(*line));
    for (int row = 0; row < TEXT_GLYPH_HEIGHT; ++row)
      for (int dot = 0; dot < TEXT_GLYPH_WIDTH; ++dot)
        if ((glyph[static_cast<std::size_t>(row)] & (0x80 >> dot)) != 0)
          fill(x + dot, y + row, x + dot + 1, y + row + 1, 0xEE, 0xFF);
  }
}

const std::vector<std::uint8_t>& SeekBar::draw(const SeekBarView& view) {
  fill(0, 0, WIDTH, HEIGHT, 0x00, 0xA0);
  const int left = MARGIN, right = WIDTH - MARGIN;
  // At least 1, so that an empty length does not divide by zero in x_of.
  const machine_ns length = std::max<machine_ns>(view.length, 1);
  const auto x_of = [&](machine_ns t) {
    return left + static_cast<int>((right - left) * std::clamp<machine_ns>(t, 0, length) / length);
  };
  // The scenes as alternating shades, a dark gap at each start.
  int scene = 0;
  // A scene ends where the next starts, the last at the full length. The label takes the last
  // start not after the position, counted from 1; 0 means none has begun.
  for (std::size_t i = 0; i < view.scene_starts.size(); ++i) {
    const machine_ns end = i + 1 < view.scene_starts.size() ? view.scene_starts[i + 1] : length;
    fill(x_of(view.scene_starts[i]) + 1, BAR_TOP, x_of(end), BAR_BOTTOM, i % 2 == 0 ? 0x70 : 0x50, 0xFF);
    if (view.position >= view.scene_starts[i]) scene = static_cast<int>(i) + 1;
  }
  // What has been played, brighter, and the marker.
  fill(left, BAR_TOP + 4, x_of(view.position), BAR_BOTTOM - 4, 0xC0, 0xFF);
  // Three pixels wide around the position and taller than the bar, drawn last so that it stays on
  // top.
  fill(x_of(view.position) - 1, BAR_TOP - 3, x_of(view.position) + 2, BAR_BOTTOM + 3, 0xFF, 0xFF);
  char position[32], total[32], line[96];
  show_time(view.position, position, sizeof position);
  show_time(view.length, total, sizeof total);
  if (scene > 0)
    std::snprintf(line, sizeof line, "scene %d   %s / %s", scene, position, total);
  else
    std::snprintf(line, sizeof line, "%s / %s", position, total);
  text(MARGIN, 4, line);
  return pixels_;
}

}  // namespace pc
