// The polygon filler's and the depth sort's fast forms against the plain forms
// beside them, which a host without vector registers runs: a span's texels eight at
// a time against one after another, the scans' stops sixteen words a step against
// one word at a time, the small ranges' sorts from a table against partitioning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/tables.h"
#include "render3d/depth_sort.h"
#include "render3d/polygon_rows.h"

namespace quib {
namespace {

// Every span length up to a row, ending anywhere in the row (the last group drawn
// whole and the bytes after the span put back, or drawn pixel by pixel near the
// row's end), with random accumulators and steps of both signs: each of the eight
// pixels of a group reads a different texel.
TEST(TexelRun, IsItsPlainFormForEveryLengthAndEnd) {
  std::mt19937 random(17);
  for (auto& t : texture) t = static_cast<std::uint8_t>(random());
  std::uint8_t fast[FRAME_WIDTH], plain[FRAME_WIDTH];
  for (int n = 1; n <= FRAME_WIDTH; ++n) {
    for (int trial = 0; trial < 6; ++trial) {
      const int left = static_cast<int>(random() % static_cast<unsigned>(FRAME_WIDTH - n + 1));
      const auto u = static_cast<std::uint16_t>(random()), v = static_cast<std::uint16_t>(random());
      const auto du = static_cast<std::uint16_t>(random()), dv = static_cast<std::uint16_t>(random());
      for (int c = 0; c < FRAME_WIDTH; ++c) fast[c] = plain[c] = static_cast<std::uint8_t>(random());
      polygon_rows::draw_texel_run(fast + left, n, FRAME_WIDTH - left, u, v, du, dv);
      polygon_rows::draw_texel_run_plain(plain + left, n, u, v, du, dv);
      ASSERT_EQ(std::memcmp(fast, plain, FRAME_WIDTH), 0) << "n " << n << ", left " << left;
    }
  }
}

// Words with room for the steps' reads past either end.
struct KeyedWords {
  static constexpr int SPARE = depth_sort::SPARE_WORDS;
  explicit KeyedWords(int n) : storage(static_cast<std::size_t>(n + 2 * SPARE)) {}
  std::int32_t* words() { return storage.data() + SPARE; }
  std::vector<std::int32_t> storage;
};

std::int32_t keyed(int key, int face) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(key)) << 16 |
                                   static_cast<std::uint32_t>(face));
}

// Each scan from each start for every count up to 64, against pivots between, at
// and beside the keys; the spare words hold keys that would stop the scan, so a
// step that counts them in shows.
TEST(DepthSortScan, StopsAreTheirPlainForm) {
  std::mt19937 random(19);
  constexpr int N = 130;
  KeyedWords w(N);
  for (std::int32_t& s : w.storage) s = keyed(static_cast<int>(random() % 7) - 3, static_cast<int>(random() % 500));
  for (int trial = 0; trial < 40; ++trial) {
    const std::int32_t pivot = keyed(static_cast<int>(random() % 7) - 3, trial % 2 ? 0xFFFF : 0);
    for (const bool down : {false, true})
      for (int count = 1; count <= 64; ++count) {
        const int start = down ? count - 1 + static_cast<int>(random() % (N - count + 1))
                               : static_cast<int>(random() % (N - count + 1));
        ASSERT_EQ(depth_sort::scan_stops(w.words(), start, count, pivot, down),
                  depth_sort::scan_stops_plain(w.words(), start, count, pivot, down))
            << "down " << down << ", start " << start << ", count " << count;
      }
  }
}

// Whole sorts with the small ranges from the table and with every range
// partitioned: the same words in the same order, equal keys' faces included, on
// few distinct keys (long runs of equal ones), many, and the keys' extremes.
TEST(DepthSort, SmallRangesFromTheTableAreTheirPartitionedSort) {
  std::mt19937 random(23);
  for (const int n : {1, 2, 3, 4, 5, 6, 7, 11, 64, 65, 200, 1000}) {
    for (const int distinct : {2, 5, 40, 65536}) {
      KeyedWords table(n), partitioned(n);
      for (int k = 0; k < n; ++k) {
        const int key = distinct == 65536 ? static_cast<int>(random() % 65536) - 32768
                                          : static_cast<int>(random() % static_cast<unsigned>(distinct)) * 9000 - 32768;
        table.words()[k] = partitioned.words()[k] = keyed(key, k);
      }
      depth_sort::sort_words(table.words(), 0, n - 1, true);
      depth_sort::sort_words(partitioned.words(), 0, n - 1, false);
      ASSERT_EQ(table.storage, partitioned.storage) << "n " << n << ", keys " << distinct;
      ASSERT_TRUE(std::is_sorted(table.words(), table.words() + n,
                                 [](std::int32_t a, std::int32_t b) { return (a >> 16) > (b >> 16); }));
    }
  }
}

}  // namespace
}  // namespace quib
