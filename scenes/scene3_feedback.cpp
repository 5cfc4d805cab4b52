// Scene 3's feedback filter: every 4-pixel group of W becomes the packed average of
// three source pixels of back_buffer (through the wobble) and the W group up and to
// the right, as already filtered in this same pass.
#include <cstdint>

#include "core/frame_buffers.h"
#include "core/packed_pixels.h"
#include "fx2d/frame_words.h"
#include "fx2d/zoom.h"
#include "scenes/scene3.h"

namespace quib {

namespace {

constexpr int GROUPS = FRAME_WIDTH / 4;  // 80 per row
constexpr int LAST_GROUP = GROUPS - 1;

// One 4-pixel group of the filter: the source, the source pixel above-left (322
// back) and to the left, summed here, and the W pixel above-right, already
// filtered this frame, added in finish_group. Almost every source lies far enough
// from both ends of the buffer that none of its three words wraps: one test for all
// three then.
inline std::uint32_t source_sum(std::uint16_t s) {
  if (s >= 322 && s <= WRAP_MASK - 3)
    return load_packed(back_buffer + s) + load_packed(back_buffer + s - 322) + load_packed(back_buffer + s - 1);
  return load32_at(back_buffer, s) + load32_at(back_buffer, static_cast<std::uint16_t>(s - 322)) +
         load32_at(back_buffer, static_cast<std::uint16_t>(s - 1));
}

// Bytes of at most 63 do not carry: each pixel becomes the average plus one colour
// step, wrapped to 0..63 (63 everywhere steps to 0; intended). Words and lanes alike.
template <class Packed>
Packed finish_group(Packed sources, Packed above_right) {
  return (((sources + above_right) >> 2) + 0x01010101u) & 0x3F3F3F3Fu;
}

}  // namespace

// Row by row: a row's groups 0..78 need only the row above, and its last group
// the row's first, so taking them in order meets every link.
// Groups 0..75 go four at a time, their three source words each gathered first.
void feedback_filter() {
  constexpr int LANE_GROUPS = LANE_PIXELS / 4;
  constexpr int GROUPS_IN_LANES = LAST_GROUP / LANE_GROUPS * LANE_GROUPS;  // 76
  for (int r = 0; r < FRAME_HEIGHT; ++r) {
    std::uint8_t* const out = work_buffer + r * FRAME_WIDTH;
    const std::uint8_t* const above = out - FRAME_WIDTH;
    const auto row_offset = static_cast<std::uint16_t>(wobble_row_table[199 - r]);
    const auto sources = [row_offset](int g) {
      return source_sum(static_cast<std::uint16_t>(row_offset + wobble_col_table[LAST_GROUP - g]));
    };
    int g = 0;
    for (; g < GROUPS_IN_LANES; g += LANE_GROUPS) {
      const PackedLanes s{sources(g), sources(g + 1), sources(g + 2), sources(g + 3)};
      const PackedLanes above_right = r > 0 ? load_lanes(above + 4 * (g + 1)) : PackedLanes{};
      store_lanes(out + 4 * g, finish_group(s, above_right));
    }
    for (; g < LAST_GROUP; ++g) {
      const std::uint32_t above_right = r > 0 ? load_packed(above + 4 * (g + 1)) : 0;
      store_packed(out + 4 * g, finish_group(sources(g), above_right));
    }
    store_packed(out + 4 * LAST_GROUP, finish_group(sources(LAST_GROUP), load_packed(out)));
  }
}

void feedback_filter_plain() {
  for (int r = 0; r < FRAME_HEIGHT; ++r) {
    std::uint8_t* const out = work_buffer + r * FRAME_WIDTH;
    for (int g = 0; g < GROUPS; ++g) {
      std::uint32_t above_right = 0;
      if (g == LAST_GROUP) {
        above_right = load_packed(out);
      } else if (r > 0) {
        above_right = load_packed(out - FRAME_WIDTH + 4 * (g + 1));
      }
      const std::uint16_t s = wobbled_offset(r, g);
      const std::uint32_t sources = load32_at(back_buffer, s) +
                                    load32_at(back_buffer, static_cast<std::uint16_t>(s - 322)) +
                                    load32_at(back_buffer, static_cast<std::uint16_t>(s - 1));
      store_packed(out + 4 * g, finish_group(sources, above_right));
    }
  }
}

}  // namespace quib
