#include "render3d/polygon_fill.h"

#include "render3d/polygon_rows.h"
#include "render3d/polygons_from_last.h"
#include "sharing/work_share.h"

namespace quib {

SideRow side_tables[200];

using namespace polygon_rows;

std::uint32_t reciprocal_of(std::uint32_t length) {
  // Deliberate guard: an edge taller or a span wider than 320 has no table entry;
  // the original read past the table. Such lengths get 65536 / k by the table's own
  // rule, so the edge or span keeps its true slope (the object never needs it).
  if (length <= static_cast<std::uint32_t>(RECIPROCAL_MAX)) return reciprocal_table[length];
  return 65536u / length;
}

void walk_edge(const Corner& from, const Corner& to) { walk_edge_rows(from, to, 0, LAST_ROW); }

void walk_edge_rows(const Corner& from, const Corner& to, int first_row, int last_row) {
  if (from.sy == to.sy) return;  // a horizontal edge writes nothing
  // Down the screen: side A from `from` to `to`; up the screen: side B, walked from
  // `to`. Either way from the upper corner t to the lower corner b.
  const bool down = to.sy > from.sy;
  const Corner& t = down ? from : to;
  const Corner& b = down ? to : from;
  if (t.sy > last_row || b.sy < first_row) return;

  const EdgeSteps e = edge_steps(t, b);

  // Rows above the first one wanted (above the screen, or another thread's) are
  // skipped in one step each; the sums wrap, so only the products' low bits count.
  const int row_first = t.sy > first_row ? t.sy : first_row;
  const SideEntry start = e.at(row_first);
  auto x = static_cast<std::uint32_t>(start.x);
  auto u = static_cast<std::uint16_t>(start.u);
  auto v = static_cast<std::uint16_t>(start.v);
  const int last = b.sy < last_row ? b.sy : last_row;
  SideEntry SideRow::*const side = down ? &SideRow::a : &SideRow::b;
  for (int row = row_first; row <= last; ++row) {
    side_tables[row].*side = {static_cast<std::int32_t>(x), static_cast<std::int16_t>(u), static_cast<std::int16_t>(v)};
    x += e.step_x;
    u = static_cast<std::uint16_t>(u + e.step_u);
    v = static_cast<std::uint16_t>(v + e.step_v);
  }
}

namespace {

// One row's span, from the A and B sides' values at that row, into `line`, the
// row's first pixel; `by_columns` when the seen columns are drawn one by one.
[[gnu::always_inline]] inline void fill_row(std::uint8_t* line, SideEntry a, SideEntry b, const SeenPixels* seen,
                                            bool by_columns) {
  const std::int32_t xa = a.x >> 7;  // arithmetic: floor of the 7-fraction-bit value
  const std::int32_t xb = b.x >> 7;
  std::int32_t left = xa < xb ? xa : xb;
  const std::int32_t right = xa < xb ? xb : xa;
  std::int32_t n = right - left + 1;  // below 2^25: the x values have 7 fraction bits
  const bool on_screen = left >= 0 && right <= LAST_COLUMN;
  if (!on_screen && (right < 0 || left > LAST_COLUMN)) return;
  SpanSteps steps = span_steps(a, b, on_screen ? reciprocal_table[n] : reciprocal_of(static_cast<std::uint32_t>(n)));
  if (!on_screen) {
    if (left < 0) {
      // Left clip: the pixels off screen skipped in one step each.
      steps = skip_pixels(steps, static_cast<std::uint32_t>(-left));
      n += left;
      left = 0;
    }
    if (right > LAST_COLUMN) n -= right - LAST_COLUMN;
  }
  draw_span_pixels(line, left, n, steps, seen, by_columns);
}

}  // namespace

void fill_spans(int top, int bottom, std::uint8_t* destination, const SeenPixels* seen) {
  const bool by_columns = seen != nullptr && seen->few_columns;
  for (int y = top; y <= bottom; ++y) {
    if (seen != nullptr && !seen->row[y]) continue;
    fill_row(destination + y * FRAME_WIDTH, side_tables[y].a, side_tables[y].b, seen, by_columns);
  }
}

void place_polygon(DrawnPolygon& polygon) {
  int top = polygon.corners[0].sy;
  int bottom = top;
  for (int k = 1; k < polygon.corner_count; ++k) {
    const int y = polygon.corners[k].sy;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
  if (bottom < 0 || top > LAST_ROW) polygon.shown = false;
  polygon.top = top < 0 ? 0 : top;
  polygon.bottom = bottom > LAST_ROW ? LAST_ROW : bottom;
}

namespace {

// A monotone polygon is drawn row by row straight from its edges, each row's side
// values written as its walk leaves them. False for any other polygon, left to the
// walk.
bool draw_monotone_rows(const DrawnPolygon& polygon, int first_row, int last_row, std::uint8_t* destination,
                        const SeenPixels* seen) {
  const EdgePlan& plan = edge_plan(polygon);
  if (!plan.monotone) return false;
  const int top = polygon.top > first_row ? polygon.top : first_row;
  const int bottom = polygon.bottom < last_row ? polygon.bottom : last_row;
  const SideChain chain_a = chain_of(polygon, plan.a), chain_b = chain_of(polygon, plan.b);
  SideWalk walk_a(chain_a, top), walk_b(chain_b, top);
  const bool by_columns = seen != nullptr && seen->few_columns;
  for (int y = top;;) {
    side_tables[y] = {walk_a.value(), walk_b.value()};
    if (seen == nullptr || seen->row[y])
      fill_row(destination + y * FRAME_WIDTH, walk_a.value(), walk_b.value(), seen, by_columns);
    if (++y > bottom) break;
    walk_a.next_row(y);
    walk_b.next_row(y);
  }
  return true;
}

void draw_polygon_rows(const DrawnPolygon& polygon, int first_row, int last_row, std::uint8_t* destination,
                       const SeenPixels* seen) {
  if (!polygon.shown || polygon.bottom < first_row || polygon.top > last_row) return;
  if (draw_monotone_rows(polygon, first_row, last_row, destination, seen)) return;
  const int n = polygon.corner_count;
  for (int k = 0; k < n; ++k) {
    walk_edge_rows(polygon.corners[k], polygon.corners[k + 1 < n ? k + 1 : 0], first_row, last_row);
  }
  fill_spans(polygon.top > first_row ? polygon.top : first_row, polygon.bottom < last_row ? polygon.bottom : last_row,
             destination, seen);
}

// Rows cut into bands of about equal work: a row costs its spans, and a polygon
// its edges' set-up, counted at its top row as a few spans' worth.
constexpr int EDGE_SET_UP_IN_SPANS = 2;

int balanced_bands(const DrawnPolygon* polygons, int count, int wanted, int* band_first) {
  if (wanted == 1) {  // one band, all the rows: nothing to count
    band_first[0] = 0;
    band_first[1] = LAST_ROW + 1;
    return 1;
  }
  int change[LAST_ROW + 2] = {};
  int set_up[LAST_ROW + 1] = {};
  for (int i = 0; i < count; ++i) {
    const DrawnPolygon& p = polygons[i];
    if (!p.shown) continue;
    ++change[p.top];
    --change[p.bottom + 1];
    set_up[p.top] += EDGE_SET_UP_IN_SPANS;
  }
  int work[LAST_ROW + 1];
  int total = 0;
  for (int row = 0, spans = 0; row <= LAST_ROW; ++row) {
    spans += change[row];
    work[row] = spans + set_up[row];
    total += work[row];
  }
  int bands = 0;
  band_first[bands++] = 0;
  for (int row = 0, done = 0; row <= LAST_ROW && bands < wanted; ++row) {
    done += work[row];
    // The next band starts once this one holds its share of the work.
    if (static_cast<long long>(done) * wanted >= static_cast<long long>(total) * bands && row < LAST_ROW) {
      band_first[bands++] = row + 1;
    }
  }
  band_first[bands] = LAST_ROW + 1;
  return bands;
}

}  // namespace

void fill_triangle(const Corner& p0, const Corner& p1, const Corner& p2, std::uint8_t* destination) {
  if (!faces_viewer(p0, p1, p2)) return;
  DrawnPolygon polygon{{p0, p1, p2, {}}, 3, true, 0, 0};
  place_polygon(polygon);
  draw_polygon_rows(polygon, 0, LAST_ROW, destination, nullptr);
}

void draw_polygons(const DrawnPolygon* polygons, int count, std::uint8_t* destination, const SeenPixels* seen,
                   Overlap overlap) {
  int band_first[LAST_ROW + 2];
  const int bands = balanced_bands(polygons, count, shared_threads(), band_first);
  for_each_shared(bands, [=, &band_first](int b) {
    const int first_row = band_first[b], last_row = band_first[b + 1] - 1;
    if (overlap == Overlap::much) {
      draw_band_from_last(polygons, count, first_row, last_row, destination, seen);
      return;
    }
    for (int i = 0; i < count; ++i) draw_polygon_rows(polygons[i], first_row, last_row, destination, seen);
  });
}

}  // namespace quib
