#include "render3d/polygon_fill.h"

#include "render3d/polygon_rows.h"
#include "render3d/polygons_from_last.h"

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

void walk_edge(const Corner& from, const Corner& to) {
  if (from.sy == to.sy) return;  // a horizontal edge writes nothing
  // Down the screen: side A from `from` to `to`; up the screen: side B, walked from
  // `to`. Either way from the upper corner t to the lower corner b.
  const bool down = to.sy > from.sy;
  const Corner& t = down ? from : to;
  const Corner& b = down ? to : from;
  if (t.sy > LAST_ROW || b.sy < 0) return;

  const EdgeSteps e = edge_steps(t, b);

  // Rows above the screen are skipped in one step each; the sums wrap, so only the
  // products' low bits count.
  const int row_first = t.sy > 0 ? t.sy : 0;
  const SideEntry start = e.at(row_first);
  auto x = static_cast<std::uint32_t>(start.x);
  auto u = static_cast<std::uint16_t>(start.u);
  auto v = static_cast<std::uint16_t>(start.v);
  const int last = b.sy < LAST_ROW ? b.sy : LAST_ROW;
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
bool draw_monotone_rows(const DrawnPolygon& polygon, std::uint8_t* destination, const SeenPixels* seen) {
  const EdgePlan& plan = edge_plan(polygon);
  if (!plan.monotone) return false;
  const int top = polygon.top, bottom = polygon.bottom;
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

void draw_polygon(const DrawnPolygon& polygon, std::uint8_t* destination, const SeenPixels* seen) {
  if (!polygon.shown) return;
  if (draw_monotone_rows(polygon, destination, seen)) return;
  const int n = polygon.corner_count;
  for (int k = 0; k < n; ++k) walk_edge(polygon.corners[k], polygon.corners[k + 1 < n ? k + 1 : 0]);
  fill_spans(polygon.top, polygon.bottom, destination, seen);
}

}  // namespace

void fill_triangle(const Corner& p0, const Corner& p1, const Corner& p2, std::uint8_t* destination) {
  if (!faces_viewer(p0, p1, p2)) return;
  DrawnPolygon polygon{{p0, p1, p2, {}}, 3, true, 0, 0};
  place_polygon(polygon);
  draw_polygon(polygon, destination, nullptr);
}

void draw_polygons(const DrawnPolygon* polygons, int count, std::uint8_t* destination, const SeenPixels* seen,
                   Overlap overlap) {
  if (overlap == Overlap::much) {
    draw_from_last(polygons, count, destination, seen);
    return;
  }
  for (int i = 0; i < count; ++i) draw_polygon(polygons[i], destination, seen);
}

}  // namespace quib
