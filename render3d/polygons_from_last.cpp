#include "render3d/polygons_from_last.h"

#include <bit>
#include <cstring>

#include "render3d/polygon_rows.h"

namespace quib {

using namespace polygon_rows;

namespace {

// The pixels of one row that later polygons cover, a bit each (bit c % 8 of byte
// c / 8), with room after the last byte for a 64-bit read from any of them.
constexpr int COVER_BYTES = FRAME_WIDTH / 8;
struct CoveredRow {
  std::uint8_t bytes[COVER_BYTES + 8];
};
// Up to this many columns are looked up with one 64-bit read from their first
// column's byte.
constexpr int COLUMNS_PER_READ = 57;

// Bits 0..count-1, 1 <= count <= 64.
std::uint64_t low_ones(int count) { return ~std::uint64_t{0} >> (64 - count); }
// Bits first..last, 0 <= first <= last <= 63.
std::uint64_t bits_from(int first, int last) { return low_ones(last - first + 1) << first; }

// Columns c..c + count - 1 (count <= COLUMNS_PER_READ) of a row: which are open, as
// bits from c; from now on all of them are covered.
std::uint64_t take_open(CoveredRow& row, int c, int count) {
  std::uint8_t* const at = row.bytes + (c >> 3);
  std::uint64_t window;
  std::memcpy(&window, at, sizeof window);
  const std::uint64_t span = low_ones(count);
  const std::uint64_t open = span & ~(window >> (c & 7));
  window |= span << (c & 7);
  std::memcpy(at, &window, sizeof window);
  return open;
}

// Columns first..last of a row all covered (0 <= first <= last <= 319).
bool all_covered(const CoveredRow& row, int first, int last) {
  for (int c = first; c <= last; c += COLUMNS_PER_READ) {
    const int count = last - c + 1 < COLUMNS_PER_READ ? last - c + 1 : COLUMNS_PER_READ;
    std::uint64_t window;
    std::memcpy(&window, row.bytes + (c >> 3), sizeof window);
    if ((low_ones(count) & ~(window >> (c & 7))) != 0) return false;
  }
  return true;
}

// Each run of open columns of a span, `open` holding bit k for column c + k, and
// s the span's steps at column `left`. Adding its lowest bit clears the lowest run.
[[gnu::always_inline]] inline void draw_open_runs(std::uint8_t* line, int c, std::uint64_t open, int left, SpanSteps s,
                                                  const SeenPixels* seen, bool by_columns) {
  while (open != 0) {
    const int run_first = std::countr_zero(open);
    const int from = c + run_first;
    draw_span_pixels(line, from, std::countr_one(open >> run_first),
                     skip_pixels(s, static_cast<std::uint32_t>(from - left)), seen, by_columns);
    open &= open + (open & (~open + 1));
  }
}

// A span longer than one read, taken a read at a time as it is drawn; out of the
// line of the short spans' code, which most are.
[[gnu::noinline]] void fill_open_long_row(std::uint8_t* line, SideEntry a, SideEntry b, const SeenPixels* seen,
                                          bool by_columns, CoveredRow& covered) {
  const std::int32_t xa = a.x >> 7;
  const std::int32_t xb = b.x >> 7;
  const std::int32_t left = xa < xb ? xa : xb;
  const std::int32_t right = xa < xb ? xb : xa;
  const std::int32_t first = left > 0 ? left : 0;
  const std::int32_t last = right < LAST_COLUMN ? right : LAST_COLUMN;
  if (all_covered(covered, first, last)) return;
  const std::int32_t n = right - left + 1;
  const bool on_screen = left >= 0 && right <= LAST_COLUMN;
  const SpanSteps steps =
      span_steps(a, b, on_screen ? reciprocal_table[n] : reciprocal_of(static_cast<std::uint32_t>(n)));
  for (int c = first; c <= last; c += COLUMNS_PER_READ) {
    const int part = last - c + 1 < COLUMNS_PER_READ ? last - c + 1 : COLUMNS_PER_READ;
    draw_open_runs(line, c, take_open(covered, c, part), left, steps, seen, by_columns);
  }
}

// One row's span as the in-order filler draws it, only its pixels that are not
// covered yet; then all of them are. A short span's open columns are found before
// its set-up, which a wholly covered span then skips.
[[gnu::always_inline]] inline void fill_open_row(std::uint8_t* line, SideEntry a, SideEntry b, const SeenPixels* seen,
                                                 bool by_columns, CoveredRow& covered) {
  const std::int32_t xa = a.x >> 7;
  const std::int32_t xb = b.x >> 7;
  const std::int32_t left = xa < xb ? xa : xb;
  const std::int32_t right = xa < xb ? xb : xa;
  if (right < 0 || left > LAST_COLUMN) return;
  const std::int32_t first = left > 0 ? left : 0;
  const std::int32_t last = right < LAST_COLUMN ? right : LAST_COLUMN;
  const int count = last - first + 1;
  if (count > COLUMNS_PER_READ) {
    fill_open_long_row(line, a, b, seen, by_columns, covered);
    return;
  }
  const std::uint64_t open = take_open(covered, first, count);
  if (open == 0) return;
  const std::int32_t n = right - left + 1;
  const bool on_screen = left >= 0 && right <= LAST_COLUMN;
  const SpanSteps steps =
      span_steps(a, b, on_screen ? reciprocal_table[n] : reciprocal_of(static_cast<std::uint32_t>(n)));
  draw_open_runs(line, first, open, left, steps, seen, by_columns);
}

// The state while the polygons are drawn from the last one back. A side table row
// ends with the value of the last polygon that writes it, so here with the first
// one that reaches it.
constexpr std::uint8_t SIDE_A_FINAL = 1, SIDE_B_FINAL = 2, BOTH_SIDES_FINAL = 3;
constexpr int ROW_WORDS = (LAST_ROW + 64) / 64;
struct FromLast {
  CoveredRow covered[LAST_ROW + 1] = {};
  std::uint8_t final_sides[LAST_ROW + 1] = {};
  std::uint64_t open_sides[ROW_WORDS] = {};  // bit y: row y's sides are not both final
  SideRow at_start[LAST_ROW + 1];            // the side tables as the list found them
};

// The rows of top..bottom whose sides are not both final, as bits per 64 rows.
template <class F>
void for_open_side_rows(const FromLast& state, int top, int bottom, const F& f) {
  for (int w = top >> 6; w <= bottom >> 6; ++w) {
    std::uint64_t rows =
        state.open_sides[w] & bits_from(w << 6 > top ? 0 : top & 63, (w << 6) + 63 < bottom ? 63 : bottom & 63);
    for (; rows != 0; rows &= rows - 1) f((w << 6) + std::countr_zero(rows));
  }
}
bool any_open_side_rows(const FromLast& state, int top, int bottom) {
  bool any = false;
  for_open_side_rows(state, top, bottom, [&any](int) { any = true; });
  return any;
}
void mark_final(FromLast& state, int y, std::uint8_t sides) {
  state.final_sides[y] |= sides;
  if (state.final_sides[y] == BOTH_SIDES_FINAL) state.open_sides[y >> 6] &= ~(std::uint64_t{1} << (y & 63));
}

// True when a monotone polygon has no pixel to draw in rows top..bottom: all of its
// corners' columns are covered there or off the screen. Its spans lie within those
// columns: an edge's x starts at its upper corner's and moves toward its lower
// corner's by steps that never overshoot it, rounded down (each by less than 1/128
// of a pixel, so by at most dy / 128 pixels over the edge). With corners so far
// apart that a 16-bit difference wraps, nothing is claimed.
bool hidden_monotone(const DrawnPolygon& p, int top, int bottom, const FromLast& state, const SeenPixels* seen) {
  int x0 = p.corners[0].sx, x1 = x0, y0 = p.corners[0].sy, y1 = y0;
  for (int k = 1; k < p.corner_count; ++k) {
    const Corner& c = p.corners[k];
    x0 = c.sx < x0 ? c.sx : x0;
    x1 = c.sx > x1 ? c.sx : x1;
    y0 = c.sy < y0 ? c.sy : y0;
    y1 = c.sy > y1 ? c.sy : y1;
  }
  if (x1 - x0 > 32767) return false;
  x0 -= (y1 - y0 + 127) >> 7;
  if (x1 < 0 || x0 > LAST_COLUMN) return true;
  x0 = x0 > 0 ? x0 : 0;
  x1 = x1 < LAST_COLUMN ? x1 : LAST_COLUMN;
  const auto row_seen = [seen](int y) { return seen == nullptr || seen->row[y]; };
  if (x1 - x0 < COLUMNS_PER_READ) {
    // One read a row, the same bits in each.
    const std::uint64_t columns = low_ones(x1 - x0 + 1);
    for (int y = top; y <= bottom; ++y) {
      std::uint64_t window;
      std::memcpy(&window, state.covered[y].bytes + (x0 >> 3), sizeof window);
      if ((columns & ~(window >> (x0 & 7))) != 0 && row_seen(y)) return false;
    }
    return true;
  }
  for (int y = top; y <= bottom; ++y)
    if (row_seen(y) && !all_covered(state.covered[y], x0, x1)) return false;
  return true;
}

// A monotone polygon's side values in the rows of top..bottom whose sides are still
// open. Out of line: each row is written once a frame.
[[gnu::noinline]] void write_open_sides(FromLast& state, int top, int bottom, const SideChain& chain_a,
                                        const SideChain& chain_b) {
  for_open_side_rows(state, top, bottom, [&](int y) {
    const std::uint8_t f = state.final_sides[y];
    if ((f & SIDE_A_FINAL) == 0) side_tables[y].a = SideWalk(chain_a, y).value();
    if ((f & SIDE_B_FINAL) == 0) side_tables[y].b = SideWalk(chain_b, y).value();
    mark_final(state, y, BOTH_SIDES_FINAL);
  });
}

// A monotone polygon: its side values where they are still open, then, unless
// nothing of it is left to see, its rows from its edges.
void draw_monotone(const DrawnPolygon& polygon, const EdgePlan& plan, FromLast& state, std::uint8_t* destination,
                   const SeenPixels* seen) {
  const int top = polygon.top, bottom = polygon.bottom;
  const bool open_sides = any_open_side_rows(state, top, bottom);
  const bool hidden = hidden_monotone(polygon, top, bottom, state, seen);
  if (hidden && !open_sides) return;
  const SideChain chain_a = chain_of(polygon, plan.a), chain_b = chain_of(polygon, plan.b);
  if (open_sides) write_open_sides(state, top, bottom, chain_a, chain_b);
  if (hidden) return;
  SideWalk walk_a(chain_a, top), walk_b(chain_b, top);
  const bool by_columns = seen != nullptr && seen->few_columns;
  for (int y = top;;) {
    if (seen == nullptr || seen->row[y])
      fill_open_row(destination + y * FRAME_WIDTH, walk_a.value(), walk_b.value(), seen, by_columns, state.covered[y]);
    if (++y > bottom) break;
    walk_a.next_row(y);
    walk_b.next_row(y);
  }
}

// The value polygon p's walk leaves in row y on side A (down) or B (up): that of the
// last of its edges in walk order that runs that way through the row. False if none.
bool walked_value(const DrawnPolygon& p, bool side_a, int y, SideEntry& value) {
  bool found = false;
  const int n = p.corner_count;
  for (int k = 0; k < n; ++k) {
    const Corner& from = p.corners[k];
    const Corner& to = p.corners[k + 1 < n ? k + 1 : 0];
    if (from.sy == to.sy || (to.sy > from.sy) != side_a) continue;
    const Corner& t = side_a ? from : to;
    const Corner& b = side_a ? to : from;
    if (y < t.sy || y > b.sy) continue;
    value = edge_steps(t, b).at(y);
    found = true;
  }
  return found;
}

// Row y's side A or B as polygons 0..i-1 leave it.
SideEntry earlier_value(const DrawnPolygon* polygons, int i, const FromLast& state, bool side_a, int y) {
  for (int j = i - 1; j >= 0; --j) {
    const DrawnPolygon& p = polygons[j];
    if (!p.shown || y < p.top || y > p.bottom) continue;
    SideEntry value;
    if (walked_value(p, side_a, y, value)) return value;
  }
  return side_a ? state.at_start[y].a : state.at_start[y].b;
}

// Polygon i, not monotone: its edges walked into rows of its own, the rows they
// leave taken as the polygons before it leave them, then its spans.
// Out of line: few polygons are not monotone.
[[gnu::noinline]] void draw_walked(const DrawnPolygon* polygons, int i, FromLast& state, std::uint8_t* destination,
                                   const SeenPixels* seen) {
  const DrawnPolygon& polygon = polygons[i];
  const int top = polygon.top, bottom = polygon.bottom;
  SideRow rows[LAST_ROW + 1];
  std::uint8_t own[LAST_ROW + 1] = {};  // the sides its own edges write
  const int n = polygon.corner_count;
  for (int k = 0; k < n; ++k) {
    const Corner& from = polygon.corners[k];
    const Corner& to = polygon.corners[k + 1 < n ? k + 1 : 0];
    if (from.sy == to.sy) continue;
    const bool down = to.sy > from.sy;
    const Corner& t = down ? from : to;
    const Corner& b = down ? to : from;
    const EdgeSteps e = edge_steps(t, b);
    for (int y = t.sy > top ? t.sy : top; y <= (b.sy < bottom ? b.sy : bottom); ++y) {
      (down ? rows[y].a : rows[y].b) = e.at(y);
      own[y] |= down ? SIDE_A_FINAL : SIDE_B_FINAL;
    }
  }
  const bool by_columns = seen != nullptr && seen->few_columns;
  for (int y = top; y <= bottom; ++y) {
    if ((own[y] & SIDE_A_FINAL) == 0) rows[y].a = earlier_value(polygons, i, state, true, y);
    if ((own[y] & SIDE_B_FINAL) == 0) rows[y].b = earlier_value(polygons, i, state, false, y);
    const auto newly = static_cast<std::uint8_t>(own[y] & ~state.final_sides[y]);
    if (newly & SIDE_A_FINAL) side_tables[y].a = rows[y].a;
    if (newly & SIDE_B_FINAL) side_tables[y].b = rows[y].b;
    mark_final(state, y, own[y]);
    if (seen == nullptr || seen->row[y])
      fill_open_row(destination + y * FRAME_WIDTH, rows[y].a, rows[y].b, seen, by_columns, state.covered[y]);
  }
}

}  // namespace

void draw_from_last(const DrawnPolygon* polygons, int count, std::uint8_t* destination, const SeenPixels* seen) {
  FromLast state;
  std::memcpy(state.at_start, side_tables, sizeof state.at_start);
  for (int y = 0; y <= LAST_ROW; ++y) state.open_sides[y >> 6] |= std::uint64_t{1} << (y & 63);
  for (int i = count - 1; i >= 0; --i) {
    const DrawnPolygon& p = polygons[i];
    if (!p.shown) continue;
    const EdgePlan& plan = edge_plan(p);
    if (plan.monotone)
      draw_monotone(p, plan, state, destination, seen);
    else
      draw_walked(polygons, i, state, destination, seen);
  }
}

}  // namespace quib
