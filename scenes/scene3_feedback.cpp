// Scene 3's feedback filter: every 4-pixel group of W becomes the packed average of
// three source pixels of back_buffer (through the wobble) and the W group up and to
// the right, as already filtered in this same pass.
#include <algorithm>
#include <cstdint>

#include "core/frame_buffers.h"
#include "core/packed_pixels.h"
#include "fx2d/frame_words.h"
#include "fx2d/zoom.h"
#include "scenes/scene3.h"
#include "sharing/work_share.h"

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

inline std::uint32_t filtered_group(std::uint16_t s, std::uint32_t above_right) {
  return finish_group(source_sum(s), above_right);
}

// Group g of row r waits for group g + 1 of row r - 1 (W 316 bytes back), and the
// last group of a row for the row's first (its "above-right" is 316 bytes back
// too); in row 0 the others read 0. These links join the groups into 79 separate
// chains, group g of row r lying on chain (r + g) mod 79. So the chains are shared
// out over the threads, each filtering its own chains row by row; a thread writes
// into a frame of its own (neighbouring groups belong to different chains, and two
// threads writing one cache line would wait on each other), and the groups are then
// gathered into W.
constexpr int CHAINS = LAST_GROUP;  // 79
constexpr int MAX_CHAIN_SHARES = 8;
std::uint8_t chain_frames[MAX_CHAIN_SHARES][FRAME_BYTES];

void filter_chains(int first, int last, std::uint8_t* own) {
  for (int r = 0; r < FRAME_HEIGHT; ++r) {
    std::uint8_t* const out = own + r * FRAME_WIDTH;
    const auto filter = [&](int g) {
      std::uint32_t above_right = 0;
      if (g == LAST_GROUP) {
        above_right = load_packed(out);  // the row's first group
      } else if (r > 0) {
        above_right = load_packed(out - FRAME_WIDTH + 4 * (g + 1));
      }
      store_packed(out + 4 * g, filtered_group(wobbled_offset(r, g), above_right));
    };
    // Chain c meets row r in group (c - r) mod 79, and also in group 79 when that
    // is group 0, which it follows.
    int g = ((first - r) % CHAINS + CHAINS) % CHAINS;
    for (int c = first; c <= last; ++c) {
      filter(g);
      if (g == 0) filter(LAST_GROUP);
      g = g + 1 == CHAINS ? 0 : g + 1;
    }
  }
}

// On one thread, row by row: a row's groups 0..78 need only the row above, and
// its last group the row's first, so taking them in order meets every link.
// Groups 0..75 go four at a time, their three source words each gathered first.
void filter_rows() {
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

}  // namespace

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

void feedback_filter() {
  const int shares = std::min(shared_threads(), MAX_CHAIN_SHARES);
  if (shares == 1) {
    filter_rows();
    return;
  }
  for_each_shared(
      shares, [shares](int t) { filter_chains(t * CHAINS / shares, (t + 1) * CHAINS / shares - 1, chain_frames[t]); });
  const std::uint8_t* owner_frame[CHAINS];
  for (int t = 0; t < shares; ++t)
    for (int c = t * CHAINS / shares; c < (t + 1) * CHAINS / shares; ++c) owner_frame[c] = chain_frames[t];
  for_bands(0, FRAME_HEIGHT - 1, ROWS_PER_BAND, [&owner_frame](int first, int last) {
    for (int r = first; r <= last; ++r) {
      int c = r % CHAINS;  // the chain of group 0
      for (int g = 0; g < GROUPS; ++g) {
        const int o = r * FRAME_WIDTH + 4 * g;
        store_packed(work_buffer + o, load_packed(owner_frame[c] + o));
        c = c + 1 == CHAINS ? 0 : c + 1;
      }
    }
  });
}

}  // namespace quib
