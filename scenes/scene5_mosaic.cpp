// Scene 5's mosaic: back_buffer zoomed by g = 16384 / f, then zoomed back by f. The
// zoom by f after the inverse zoom by g maps every screen pixel back near its own
// position, quantised: square blocks of about 128 / |f| pixels. The second zoom
// reads the first one's result at its own table positions, so the two compose into
// one pair of tables from screen pixels straight to back_buffer pixels; the
// intermediate frame (work_buffer) is never shown, and is not written.
#include <cstring>

#include "core/frame_buffers.h"
#include "core/packed_pixels.h"
#include "core/vga_output.h"
#include "core/word16.h"
#include "platform/platform.h"
#include "scenes/scene5.h"

namespace quib {

namespace {

// Source column per screen column and source row x 320 per screen row.
struct ZoomTables {
  std::uint16_t x[FRAME_WIDTH];
  std::uint16_t y[FRAME_HEIGHT];
};

// Both zooms are about column 158 / row 99 and, with f and g negative, mirror the
// frame. The products are 16-bit and floored by the arithmetic shift; they overflow
// only outside the central part of the first zoom's result that the second reads,
// where the result does not matter (and the range test keeps it inside the frame).
void build_zoom_tables(ZoomTables& t, std::int16_t f) {
  for (int col = 0; col < FRAME_WIDTH; ++col) {
    int x = (mul16(f, static_cast<std::int16_t>(col - 158)) >> 7) + 160;
    if (x < 0 || x >= FRAME_WIDTH) x = 0;
    t.x[col] = static_cast<std::uint16_t>(x);
  }
  for (int row = 0; row < FRAME_HEIGHT; ++row) {
    int y = (mul16(f, static_cast<std::int16_t>(row - 99)) >> 7) + 100;
    if (y < 0 || y >= FRAME_HEIGHT) y = 0;
    t.y[row] = static_cast<std::uint16_t>(y * FRAME_WIDTH);
  }
}

// The zoom by g, then the zoom by f, as one table pair into back_buffer.
ZoomTables composed_zoom(std::int16_t f) {
  const auto g = static_cast<std::int16_t>(16384 / f);  // truncating; f is never 0
  ZoomTables by_f, by_g, composed;
  build_zoom_tables(by_f, f);
  build_zoom_tables(by_g, g);
  for (int col = 0; col < FRAME_WIDTH; ++col) composed.x[col] = by_g.x[by_f.x[col]];
  for (int row = 0; row < FRAME_HEIGHT; ++row) composed.y[row] = by_g.y[by_f.y[row] / FRAME_WIDTH];
  return composed;
}

// The longest run of screen columns whose source columns follow one another, as a
// sharp factor (-128) makes nearly the whole row: drawn as one copy.
struct ConsecutiveRun {
  int first = 0, count = 0;
};
ConsecutiveRun consecutive_columns(const ZoomTables& t) {
  ConsecutiveRun longest;
  for (int first = 0, col = 1; col <= FRAME_WIDTH; ++col) {
    if (col < FRAME_WIDTH && t.x[col] == t.x[col - 1] + 1) continue;
    if (col - first > longest.count) longest = {first, col - first};
    first = col;
  }
  return longest;
}
// A run this long is copied; a shorter one is gathered with the rest of its row.
constexpr int COPIED_RUN = 64;

}  // namespace

void mosaic_seen_pixels(std::int16_t f, SeenPixels& seen) {
  const ZoomTables t = composed_zoom(f);
  bool column_seen[FRAME_WIDTH + 1] = {};
  for (bool& r : seen.row) r = false;
  for (int row = 0; row < FRAME_HEIGHT; ++row) seen.row[t.y[row] / FRAME_WIDTH] = true;
  for (int col = 0; col < FRAME_WIDTH; ++col) column_seen[t.x[col]] = true;
  seen.column_count = 0;
  for (int col = 0; col <= FRAME_WIDTH; ++col) {
    seen.first_listed[col] = static_cast<std::int16_t>(seen.column_count);
    if (column_seen[col]) seen.column_list[seen.column_count++] = static_cast<std::int16_t>(col);
  }
  // Drawn one by one, a column costs about what four drawn in a run cost.
  seen.few_columns = seen.column_count * 4 < FRAME_WIDTH;
}

void mosaic_present(std::int16_t f) {
  const ZoomTables t = composed_zoom(f);
  const ConsecutiveRun run = consecutive_columns(t);
  wait_next_retrace();
  std::uint8_t* const screen = pc::video_memory();
  for (int row = 0; row < FRAME_HEIGHT; ++row) {
    std::uint8_t* out = screen + row * FRAME_WIDTH;
    if (row > 0 && t.y[row] == t.y[row - 1]) {
      // A row of the same block: the same source row, so the same pixels.
      std::memcpy(out, out - FRAME_WIDTH, FRAME_WIDTH);
      continue;
    }
    const std::uint8_t* line = back_buffer + t.y[row];
    // Groups of columns from `from` up to `to`, the last one ending at `to` or
    // past it (into the copied run, with the same pixels).
    const auto gather = [&](int from, int to) {
      for (int col = from; col < to; col += LANE_PIXELS) {
        const int group = col < FRAME_WIDTH - LANE_PIXELS ? col : FRAME_WIDTH - LANE_PIXELS;
        store_lanes(out + group, gather_lanes(line, t.x + group));
      }
    };
    if (run.count < COPIED_RUN) {
      gather(0, FRAME_WIDTH);
      continue;
    }
    std::memcpy(out + run.first, line + t.x[run.first], static_cast<std::size_t>(run.count));
    gather(0, run.first);
    gather(run.first + run.count, FRAME_WIDTH);
  }
}

void mosaic_present_plain(std::int16_t f) {
  const auto g = static_cast<std::int16_t>(16384 / f);
  ZoomTables by_f, by_g;
  build_zoom_tables(by_f, f);
  build_zoom_tables(by_g, g);
  std::uint8_t* const screen = pc::video_memory();
  for (int row = 0; row < FRAME_HEIGHT; ++row) {
    // The pixel the zoom by f reads of the zoom by g's frame, and what that one read.
    const int middle_row = by_f.y[row] / FRAME_WIDTH;
    for (int col = 0; col < FRAME_WIDTH; ++col)
      screen[row * FRAME_WIDTH + col] = back_buffer[by_g.y[middle_row] + by_g.x[by_f.x[col]]];
  }
}

}  // namespace quib
