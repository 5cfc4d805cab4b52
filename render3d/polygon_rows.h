// The pieces of the textured polygon filler that both of its ways of drawing a
// list share (in order, and from the last polygon back): an edge's steps, which
// edges make up a polygon's two sides, a side walked row by row, and a span's
// texels.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/frame_buffers.h"
#include "core/packed_pixels.h"
#include "core/tables.h"
#include "render3d/polygon_fill.h"

namespace quib::polygon_rows {

inline constexpr int LAST_ROW = 199;
inline constexpr int LAST_COLUMN = 319;

inline std::int16_t wrap16(std::int64_t v) { return static_cast<std::int16_t>(v); }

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
inline EdgeSteps edge_steps(const Corner& t, const Corner& b) {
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

// The texel offset for two accumulators: texture row = the high byte of v (modulo
// the 128 rows, a deliberate guard: the object's and the landscape's accumulators
// stay below it), column = the high byte of u. With 256-byte texture rows the row's
// high byte is already in place.
inline int texel_offset(std::uint16_t u, std::uint16_t v) { return (v & (TEXTURE_ROWS - 1) << 8) | u >> 8; }

using OffsetLanes = std::uint16_t __attribute__((vector_size(16)));  // eight 16-bit lanes

// A span of n >= 1 pixels from `out`, one pixel after another: the form for a host
// without vector registers, and what draw_texel_run must equal everywhere.
[[gnu::always_inline]] inline void draw_texel_run_plain(std::uint8_t* out, int n, std::uint16_t u, std::uint16_t v,
                                                        std::uint16_t du, std::uint16_t dv) {
  // Unrolled: spans are short, and the loop's own counting is a large share of a
  // pixel's few instructions.
#pragma GCC unroll 4
  for (int k = 0; k < n; ++k) {
    out[k] = texture[texel_offset(u, v)];
    u = static_cast<std::uint16_t>(u + du);
    v = static_cast<std::uint16_t>(v + dv);
  }
}

// A span of n >= 1 pixels from `out`, with `room` bytes from `out` to the row's end.
// Always inlined into the row's set-up: a call for each span costs about what a
// short span's pixels do.
[[gnu::always_inline]] inline void draw_texel_run(std::uint8_t* out, int n, int room, std::uint16_t u, std::uint16_t v,
                                                  std::uint16_t du, std::uint16_t dv) {
  if constexpr (!HOST_HAS_VECTOR_REGISTERS) {
    draw_texel_run_plain(out, n, u, v, du, dv);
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
inline void draw_seen_texels(std::uint8_t* line, int left, int n, std::uint16_t u, std::uint16_t v, std::uint16_t du,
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

// A span's texture steps: u (8 fraction bits) and v (7) at its left end, and
// their steps per pixel, for a span of n pixels whose reciprocal is 65536 / n.
struct SpanSteps {
  std::uint16_t u, v, du, dv;
};
inline SpanSteps span_steps(SideEntry a, SideEntry b, std::uint32_t reciprocal) {
  // Only x is ordered: u and v always run from the A side toward the B side. The
  // "+ 1" makes them reach about one unit past the B-side value at the span's right
  // end (intended). du has 8 fraction bits, dv 7. The products stay within
  // 257 x 65536, so 32 bits hold them.
  const std::int32_t span_u = (wrap16(b.u - a.u) >> 7) + 1;
  const std::int32_t span_v = (wrap16(b.v - a.v) >> 7) + 1;
  return {static_cast<std::uint16_t>(2 * a.u), static_cast<std::uint16_t>(a.v),
          static_cast<std::uint16_t>((span_u * static_cast<std::int32_t>(reciprocal)) >> 8),
          static_cast<std::uint16_t>((span_v * static_cast<std::int32_t>(reciprocal)) >> 9)};
}

// The steps of the same span from `skipped` pixels on (16-bit wrap, so the
// products' low halves are all that count).
inline SpanSteps skip_pixels(SpanSteps s, std::uint32_t skipped) {
  return {static_cast<std::uint16_t>(s.u + s.du * skipped), static_cast<std::uint16_t>(s.v + s.dv * skipped), s.du,
          s.dv};
}

// Pixels from..from + n - 1 of a row, s being the steps at `from`: all of them, or
// with `by_columns` the seen columns among them.
[[gnu::always_inline]] inline void draw_span_pixels(std::uint8_t* line, int from, int n, SpanSteps s,
                                                    const SeenPixels* seen, bool by_columns) {
  if (by_columns) {
    draw_seen_texels(line, from, n, s.u, s.v, s.du, s.dv, *seen);
  } else {
    draw_texel_run(line + from, n, FRAME_WIDTH - from, s.u, s.v, s.du, s.dv);
  }
}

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
inline constexpr int DIRECTION_PATTERNS = 81;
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
inline constexpr EdgePlans TRIANGLE_PLANS = plans_for(3);
inline constexpr EdgePlans QUAD_PLANS = plans_for(4);

inline const EdgePlan& edge_plan(const DrawnPolygon& polygon) {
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

inline SideChain chain_of(const DrawnPolygon& polygon, const SidePlan& side) {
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
  void step() {
    value_ = {static_cast<std::int32_t>(static_cast<std::uint32_t>(value_.x) + step_x_),
              static_cast<std::int16_t>(value_.u + step_u_), static_cast<std::int16_t>(value_.v + step_v_)};
  }
  // On to `row`, the one after the current: a step, or the next edge where it takes over.
  void next_row(int row) {
    if (row == next_change_)
      take(row);
    else
      step();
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

}  // namespace quib::polygon_rows
