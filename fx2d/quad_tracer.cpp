#include "fx2d/quad_tracer.h"

#include "core/frame_buffers.h"
#include "core/word16.h"
#include "fx2d/frame_words.h"

namespace quib {

Span span_table[SPAN_ROWS];

namespace {

void widen_row(std::int16_t x, std::int16_t y) {
  // A deliberate guard: points off the table's 200 rows are not recorded. The square
  // of scene 1 stays within rows 31 to 154, so it never comes into play there.
  if (y < 0 || y >= SPAN_ROWS) return;
  Span& row = span_table[y];
  if (row.left > x) row.left = x;
  if (row.right < x) row.right = x;
}

}  // namespace

void reset_span_table() {
  for (Span& row : span_table) row = UNTOUCHED_SPAN;
}

void trace_edge(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
  // All arithmetic is 16-bit signed and wraps.
  std::int16_t dx = sub16(x1, x0);
  std::int16_t dy = sub16(y1, y0);
  if (dx < 0) dx = sub16(0, dx);
  if (dy < 0) dy = sub16(0, dy);
  const std::int16_t sx = x0 > x1 ? -1 : 1;
  const std::int16_t sy = y0 > y1 ? -1 : 1;

  // The major axis takes one point per unit; the straight step moves along it alone.
  const bool x_major = dx >= dy;
  const std::int16_t major = x_major ? dx : dy;
  const std::int16_t minor = x_major ? dy : dx;
  const std::int16_t straight_x = x_major ? sx : 0;
  const std::int16_t straight_y = x_major ? 0 : sy;
  const std::int16_t straight_growth = add16(minor, minor);
  const std::int16_t diagonal_growth = sub16(2 * minor, 2 * major);
  std::int16_t e = sub16(2 * minor, major);

  const std::uint16_t n = static_cast<std::uint16_t>(major + 1);
  std::int16_t x = x0;
  std::int16_t y = y0;
  for (std::uint16_t i = 0; i < n; ++i) {
    widen_row(x, y);
    if (e < 0) {
      e = add16(e, straight_growth);
      x = add16(x, straight_x);
      y = add16(y, straight_y);
    } else {  // e >= 0, ties included: the diagonal step
      e = add16(e, diagonal_growth);
      x = add16(x, sx);
      y = add16(y, sy);
    }
  }
}

void darken_span(std::uint8_t* frame, std::uint16_t offset, int count) {
  // A row never traced would give a negative count; it draws nothing.
  if (count <= 0) return;
  for (int group = 0; group < count / 4; ++group) {
    // One 32-bit addition: a byte that wraps past 255 carries 1 into the next pixel,
    // which then loses only 3 (intended, the packed form of "minus 4").
    const std::uint32_t w = load32_at(frame, offset);
    store32_at(frame, offset, (w + 0xFCFCFCFCu) & 0x7F7F7F7Fu);
    offset = static_cast<std::uint16_t>(offset + 4);
  }
  for (int i = 0; i < count % 4; ++i) {
    // 8-bit addition: exactly p - 4 modulo 128.
    frame[offset] = static_cast<std::uint8_t>((frame[offset] + 0xFC) & 0x7F);
    offset = static_cast<std::uint16_t>(offset + 1);
  }
}

void quad_fill(const SquareCorner (&p)[4], std::uint8_t* frame) {
  reset_span_table();
  // These directions, in this order: a tie of the error term depends on them.
  trace_edge(p[0].x, p[0].y, p[1].x, p[1].y);
  trace_edge(p[2].x, p[2].y, p[1].x, p[1].y);
  trace_edge(p[2].x, p[2].y, p[3].x, p[3].y);
  trace_edge(p[0].x, p[0].y, p[3].x, p[3].y);

  std::int16_t ymin = p[0].y;
  std::int16_t ymax = p[0].y;
  for (const SquareCorner& c : p) {
    if (c.y < ymin) ymin = c.y;
    if (c.y > ymax) ymax = c.y;
  }
  // A deliberate guard: only the table's rows are filled.
  if (ymin < 0) ymin = 0;
  if (ymax >= SPAN_ROWS) ymax = SPAN_ROWS - 1;
  for (int y = ymin; y <= ymax; ++y) {
    const Span row = span_table[y];
    const auto offset = static_cast<std::uint16_t>(y * FRAME_WIDTH + row.left);
    darken_span(frame, offset, row.right - row.left + 1);
  }
}

}  // namespace quib
