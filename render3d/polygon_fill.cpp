#include "render3d/polygon_fill.h"

#include "core/frame_buffers.h"
#include "core/packed_pixels.h"
#include "core/tables.h"
#include "sharing/work_share.h"

#include <array>
#include <cstring>

namespace quib {

SideRow side_tables[200];

namespace {

constexpr int LAST_ROW = 199;
constexpr int LAST_COLUMN = 319;

std::int16_t wrap16(std::int64_t v) { return static_cast<std::int16_t>(v); }
// 32-bit arithmetic that wraps as the 386's does (computed wide, kept low 32 bits).
std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// One edge of a polygon as its walk sets it up: its upper corner's row (unclipped),
// and its values at that row with their steps.
struct EdgeSteps {
  int top;
  std::uint32_t x, step_x;
  std::uint16_t u, v, step_u, step_v;
  SideEntry at(int row) const {
    const auto k = static_cast<std::uint32_t>(row - top);
    return {static_cast<std::int32_t>(x + step_x * k), static_cast<std::int16_t>(u + step_u * k),
            static_cast<std::int16_t>(v + step_v * k)};
  }
};

// The edge from its upper corner t to its lower corner b.
EdgeSteps edge_steps(const Corner& t, const Corner& b) {
  const auto dy = static_cast<std::uint16_t>(b.sy - t.sy);  // 1..65535: b is lower
  const auto r = static_cast<std::int32_t>(reciprocal_of(dy));
  // Steps with 7 fraction bits: (16-bit difference, sign-extended) x r >> 9, the
  // shift arithmetic. r is at most 65536, so the product fits 32 bits. x keeps 32
  // bits, u and v are cut to 16.
  return {t.sy,
          static_cast<std::uint32_t>(t.sx * 128),
          static_cast<std::uint32_t>((wrap16(b.sx - t.sx) * r) >> 9),
          static_cast<std::uint16_t>(t.u * 128),
          static_cast<std::uint16_t>(t.v * 128),
          static_cast<std::uint16_t>((wrap16(b.u - t.u) * r) >> 9),
          static_cast<std::uint16_t>((wrap16(b.v - t.v) * r) >> 9)};
}

}  // namespace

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

// The texel offset for two accumulators: texture row = the high byte of v (modulo
// the 128 rows, a deliberate guard: the object's and the landscape's accumulators
// stay below it), column = the high byte of u. With 256-byte texture rows the row's
// high byte is already in place.
int texel_offset(std::uint16_t u, std::uint16_t v) { return (v & (TEXTURE_ROWS - 1) << 8) | u >> 8; }

using OffsetLanes = std::uint16_t __attribute__((vector_size(16)));  // eight 16-bit lanes

// A span of n >= 1 pixels from `out`, with `room` bytes from `out` to the row's end.
// Always inlined into the row's set-up: a call for each span costs about what a
// short span's pixels do.
[[gnu::always_inline]] inline void draw_texel_run(std::uint8_t* out, int n, int room, std::uint16_t u,
                                                  std::uint16_t v, std::uint16_t du, std::uint16_t dv) {
  if constexpr (!HOST_HAS_VECTOR_REGISTERS) {
    // Unrolled: spans are short, and the loop's own counting is a large share of a
    // pixel's few instructions.
#pragma GCC unroll 4
    for (int k = 0; k < n; ++k) {
      out[k] = texture[texel_offset(u, v)];
      u = static_cast<std::uint16_t>(u + du);
      v = static_cast<std::uint16_t>(v + dv);
    }
    return;
  }
  // Each pixel's u and v side by side in a 32-bit lane (u low), pixels 0 to 3 of
  // a group of eight in one register and 4 to 7 in the other; the 16-bit sums wrap
  // as the accumulators do. texel_offset is the high byte of u with the high byte
  // of v (the row, modulo 128) above it: the odd bytes of the two registers. Each
  // offset is then read and written on its own: a span's pixels lie in no pattern
  // in the texture.
  using PairLanes = std::uint32_t __attribute__((vector_size(16)));
  using ByteLanes = std::uint8_t __attribute__((vector_size(16)));
  constexpr OffsetLanes PAIR_PIXEL = {0, 0, 1, 1, 2, 2, 3, 3};
  constexpr auto OFFSET_MASK = static_cast<std::uint16_t>((TEXTURE_ROWS - 1) << 8 | 0xFF);
  const auto uv = static_cast<std::uint32_t>(u) | static_cast<std::uint32_t>(v) << 16;
  const auto duv = static_cast<std::uint32_t>(du) | static_cast<std::uint32_t>(dv) << 16;
  const auto steps = reinterpret_cast<OffsetLanes>(PairLanes{duv, duv, duv, duv});
  const OffsetLanes four_steps = steps * static_cast<std::uint16_t>(4);
  const OffsetLanes eight_steps = four_steps + four_steps;
  OffsetLanes first_four = reinterpret_cast<OffsetLanes>(PairLanes{uv, uv, uv, uv}) + steps * PAIR_PIXEL;
  OffsetLanes last_four = first_four + four_steps;
  for (int first = 0;; first += 8) {
    const ByteLanes high_bytes =
        __builtin_shufflevector(reinterpret_cast<ByteLanes>(first_four), reinterpret_cast<ByteLanes>(last_four), 1, 3,
                                5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    const OffsetLanes offsets = reinterpret_cast<OffsetLanes>(high_bytes) & OFFSET_MASK;
    const int count = n - first;
    std::uint8_t* group = out + first;
    if (count > 8) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) group[k] = texture[offsets[k]];
    } else if (room - first >= 16) {
      // The last group drawn whole, and the eight bytes after the span's end (still
      // in the row) put back as they were. Most spans end before their eighth pixel,
      // and a test of the count at each pixel would be mispredicted at most ends.
      std::uint64_t after;
      std::memcpy(&after, group + count, sizeof after);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) group[k] = texture[offsets[k]];
      std::memcpy(group + count, &after, sizeof after);
      return;
    } else {
#pragma GCC unroll 8
      for (int k = 0; k < count; ++k) group[k] = texture[offsets[k]];
      return;
    }
    first_four += eight_steps;
    last_four += eight_steps;
  }
}

// The seen columns of one span: pixel k of it is the one the whole run would draw
// k pixels on (u + k x du, v + k x dv modulo 2^16).
void draw_seen_texels(std::uint8_t* line, int left, int n, std::uint16_t u, std::uint16_t v, std::uint16_t du,
                      std::uint16_t dv, const SeenPixels& seen) {
  const int end = left + n;
  for (int i = seen.first_listed[left]; i < seen.column_count && seen.column_list[i] < end; ++i) {
    const int c = seen.column_list[i];
    const auto k = static_cast<std::uint16_t>(c - left);
    const auto tu = static_cast<std::uint16_t>(u + k * du);
    const auto tv = static_cast<std::uint16_t>(v + k * dv);
    line[c] = texture[texel_offset(tu, tv)];
  }
}

// One row's span, from the A and B sides' values at that row, into `line`, the
// row's first pixel; `by_columns` when the seen columns are drawn one by one.
[[gnu::always_inline]] inline void fill_row(std::uint8_t* line, SideEntry a, SideEntry b, const SeenPixels* seen,
                                            bool by_columns) {
  const std::int32_t xa = a.x >> 7;  // arithmetic: floor of the 7-fraction-bit value
  const std::int32_t xb = b.x >> 7;
  std::int32_t left = xa < xb ? xa : xb;
  const std::int32_t right = xa < xb ? xb : xa;
  // Only x is ordered: u and v always run from the A side toward the B side.
  std::int32_t n = right - left + 1;  // below 2^25: the x values have 7 fraction bits
  std::uint32_t reciprocal;
  const bool on_screen = left >= 0 && right <= LAST_COLUMN;
  if (on_screen) {
    reciprocal = reciprocal_table[n];  // n is 1..320
  } else {
    if (right < 0 || left > LAST_COLUMN) return;
    reciprocal = reciprocal_of(static_cast<std::uint32_t>(n));
  }
  // The "+ 1" makes u and v reach about one unit past the B-side value at the span's
  // right end (intended). du has 8 fraction bits, dv 7. The products stay within
  // 257 x 65536, so 32 bits hold them.
  const std::int32_t span_u = (wrap16(b.u - a.u) >> 7) + 1;
  const std::int32_t span_v = (wrap16(b.v - a.v) >> 7) + 1;
  const auto du = static_cast<std::uint16_t>((span_u * static_cast<std::int32_t>(reciprocal)) >> 8);
  const auto dv = static_cast<std::uint16_t>((span_v * static_cast<std::int32_t>(reciprocal)) >> 9);

  auto u = static_cast<std::uint16_t>(2 * a.u);  // 8 fraction bits
  auto v = static_cast<std::uint16_t>(a.v);      // 7 fraction bits: its high byte is v / 2, the row
  if (!on_screen) {
    if (left < 0) {
      // Left clip: the pixels off screen skipped in one step each (16-bit wrap, so
      // the product's low half is all that counts).
      const auto skipped = static_cast<std::uint32_t>(-left);
      u = static_cast<std::uint16_t>(u + du * skipped);
      v = static_cast<std::uint16_t>(v + dv * skipped);
      n -= static_cast<std::int32_t>(skipped);
      left = 0;
    }
    if (right > LAST_COLUMN) n -= right - LAST_COLUMN;
  }
  if (by_columns) {
    draw_seen_texels(line, left, n, u, v, du, dv, *seen);
  } else {
    draw_texel_run(line + left, n, FRAME_WIDTH - left, u, v, du, dv);
  }
}

}  // namespace

void fill_spans(int top, int bottom, std::uint8_t* destination, const SeenPixels* seen) {
  const bool by_columns = seen != nullptr && seen->few_columns;
  for (int y = top; y <= bottom; ++y) {
    if (seen != nullptr && !seen->row[y]) continue;
    fill_row(destination + y * FRAME_WIDTH, side_tables[y].a, side_tables[y].b, seen, by_columns);
  }
}

bool faces_viewer(const Corner& p0, const Corner& p1, const Corner& p2) {
  // 16-bit differences, 32-bit products. c <= 0 (clockwise or collinear on the
  // screen) is not drawn.
  const std::int64_t c = static_cast<std::int64_t>(wrap16(p2.sy - p1.sy)) * wrap16(p0.sx - p1.sx) -
                         static_cast<std::int64_t>(wrap16(p2.sx - p1.sx)) * wrap16(p0.sy - p1.sy);
  return wrap32(c) > 0;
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

// Which edges make up the two sides of a polygon, found from the directions of its
// edges alone. A polygon whose edges running down follow one another round it, as
// do those running up (horizontal ones aside), covers each of its rows on each side
// with one edge, or two meeting at a corner: none of its rows keeps an earlier
// polygon's values.
struct SideEdge {
  std::uint8_t upper, lower, order;  // its corners, and its place in the walk order
};
struct SidePlan {
  int count = 0;
  SideEdge edges[3] = {};
};
struct EdgePlan {
  bool monotone = false;
  SidePlan a, b;  // each from the polygon's top row down
};

// The plan for n corners whose edges run in the directions `direction` (+1 down
// the screen, side A; -1 up, side B; 0 horizontal).
constexpr EdgePlan plan_edges(int n, const int* direction) {
  const auto next = [n](int k) { return k + 1 < n ? k + 1 : 0; };
  const auto previous = [n](int k) { return k > 0 ? k - 1 : n - 1; };
  int last_direction = 0;
  for (int k = 0; k < n; ++k)
    if (direction[k] != 0) last_direction = direction[k];
  // The top corner is where a run up turns into a run down; there must be one
  // such turn and one the other way.
  int turns = 0;
  int top_edge = -1;
  for (int k = 0, before = last_direction; k < n; ++k) {
    if (direction[k] == 0) continue;
    if (direction[k] != before) {
      ++turns;
      if (direction[k] == 1) top_edge = k;
    }
    before = direction[k];
  }
  EdgePlan plan;
  if (turns != 2) return plan;
  plan.monotone = true;
  for (int k = top_edge; direction[k] != -1; k = next(k)) {
    if (direction[k] == 1)
      plan.a.edges[plan.a.count++] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(next(k)),
                                      static_cast<std::uint8_t>(k)};
  }
  for (int k = previous(top_edge); direction[k] != 1; k = previous(k)) {
    if (direction[k] == -1)
      plan.b.edges[plan.b.count++] = {static_cast<std::uint8_t>(next(k)), static_cast<std::uint8_t>(k),
                                      static_cast<std::uint8_t>(k)};
  }
  return plan;
}

// Every polygon's plan, by its number of corners (3 or 4) and the pattern of its
// edges' directions: the sum over edges k of (direction + 1) x 3^k.
constexpr int DIRECTION_PATTERNS = 81;
using EdgePlans = std::array<EdgePlan, DIRECTION_PATTERNS>;
constexpr EdgePlans plans_for(int n) {
  EdgePlans plans{};
  int patterns = 1;
  for (int k = 0; k < n; ++k) patterns *= 3;
  for (int pattern = 0; pattern < patterns; ++pattern) {
    int direction[4] = {};
    for (int k = 0, rest = pattern; k < n; ++k, rest /= 3) direction[k] = rest % 3 - 1;
    plans[pattern] = plan_edges(n, direction);
  }
  return plans;
}
constexpr EdgePlans TRIANGLE_PLANS = plans_for(3);
constexpr EdgePlans QUAD_PLANS = plans_for(4);

const EdgePlan& edge_plan(const DrawnPolygon& polygon) {
  const Corner* c = polygon.corners;
  // The edge from corner `from` to corner `to`: 0 up, 1 horizontal, 2 down.
  const auto direction = [c](int from, int to) {
    const int dy = c[to].sy - c[from].sy;
    return (dy > 0) - (dy < 0) + 1;
  };
  if (polygon.corner_count == 3) return TRIANGLE_PLANS[direction(0, 1) + 3 * direction(1, 2) + 9 * direction(2, 0)];
  return QUAD_PLANS[direction(0, 1) + 3 * direction(1, 2) + 9 * direction(2, 3) + 27 * direction(3, 0)];
}

// One side's edges from the polygon's top row down, and the row at which each
// after the first takes over: where two meet at a corner, the row is the
// later-walked edge's. All of them are set up before the walk: setting each up only
// when the walk reaches it saves nothing measurable natively and makes the fill
// about 15 % slower in WebAssembly.
struct SideChain {
  EdgeSteps edges[3];
  int takes_over[3];
  int count = 0;
};

SideChain chain_of(const DrawnPolygon& polygon, const SidePlan& side) {
  SideChain chain;
  chain.count = side.count;
  for (int k = 0; k < side.count; ++k) {
    const SideEdge& e = side.edges[k];
    chain.edges[k] = edge_steps(polygon.corners[e.upper], polygon.corners[e.lower]);
    if (k > 0) {
      const SideEdge& above = side.edges[k - 1];
      chain.takes_over[k] = polygon.corners[above.lower].sy + (e.order > above.order ? 0 : 1);
    }
  }
  return chain;
}

// One side walked down row by row: the current edge's values and steps.
class SideWalk {
 public:
  SideWalk(const SideChain& chain, int row) : chain_(chain) { take(row); }
  SideEntry value() const { return value_; }
  int next_change() const { return next_change_; }
  void step() {
    value_ = {static_cast<std::int32_t>(static_cast<std::uint32_t>(value_.x) + step_x_),
              static_cast<std::int16_t>(value_.u + step_u_), static_cast<std::int16_t>(value_.v + step_v_)};
  }
  // The edge that holds `row`, from the current one on. An edge of one row's height
  // between two that both win their corners holds no row at all.
  void take(int row) {
    while (current_ + 1 < chain_.count && chain_.takes_over[current_ + 1] <= row) ++current_;
    const EdgeSteps& e = chain_.edges[current_];
    value_ = e.at(row);
    step_x_ = e.step_x;
    step_u_ = e.step_u;
    step_v_ = e.step_v;
    next_change_ = current_ + 1 < chain_.count ? chain_.takes_over[current_ + 1] : LAST_ROW + 1;
  }

 private:
  const SideChain& chain_;
  int current_ = 0;
  int next_change_ = 0;
  SideEntry value_{};
  std::uint32_t step_x_ = 0;
  std::uint16_t step_u_ = 0, step_v_ = 0;
};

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
    if (y == walk_a.next_change())
      walk_a.take(y);
    else
      walk_a.step();
    if (y == walk_b.next_change())
      walk_b.take(y);
    else
      walk_b.step();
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

void draw_polygons(const DrawnPolygon* polygons, int count, std::uint8_t* destination, const SeenPixels* seen) {
  int band_first[LAST_ROW + 2];
  const int bands = balanced_bands(polygons, count, shared_threads(), band_first);
  for_each_shared(bands, [=, &band_first](int b) {
    for (int i = 0; i < count; ++i)
      draw_polygon_rows(polygons[i], band_first[b], band_first[b + 1] - 1, destination, seen);
  });
}

}  // namespace quib
