// The depth sort: Hoare's quicksort of face numbers by depth key, largest first.
// Faces with equal keys end in the order this procedure leaves them, which is the
// drawing order; so every way of sorting here makes exactly its swaps.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "render3d/object_renderer.h"
#include "sharing/work_share.h"

namespace quib {

namespace {

// A face number with its key in the upper half: the sort moves one word per swap
// and reads the key without going through face_order.
using KeyedFace = std::int32_t;
std::int16_t key_of(KeyedFace e) { return static_cast<std::int16_t>(e >> 16); }

KeyedFace keyed_faces[MAX_FACES];

struct KeyedRange {
  int lo, hi;
};

// The sub-ranges one partition step leaves to sort, in order (none, one or two).
struct SubRanges {
  int count = 0;
  int lo[2], hi[2];
  void add(int l, int h) {
    lo[count] = l;
    hi[count] = h;
    ++count;
  }
};

SubRanges partition_keyed(KeyedFace* e, int lo, int hi) {
  // Hoare's partition, largest key first. Keys equal to the pivot stop both scans,
  // so runs of equal keys are split; the order that leaves is the drawing order
  // (intended, as are the recursion bounds below).
  // A key above the pivot is a word above (pivot << 16) | 0xFFFF, and a key below
  // it a word below pivot << 16: the face number fills the low half.
  const auto pivot_high = static_cast<std::uint32_t>(static_cast<std::uint16_t>(key_of(e[(lo + hi) / 2]))) << 16;
  const auto above = static_cast<KeyedFace>(pivot_high | 0xFFFF);
  const auto below = static_cast<KeyedFace>(pivot_high);

  // Worked out without a branch per word. Until the scans cross, each stops at a
  // word it has not passed and no swap has touched: the left scan at the next word
  // not above the pivot, the right one at the next not below it. So the k-th swap
  // exchanges the k-th such word from the left with the k-th from the right, as
  // long as those two have not crossed. The words are listed a block at a time
  // from both ends (each word's test moves its list's end, and nothing branches on
  // it) until a pair crosses or the lists are complete.
  constexpr int BLOCK = 32;
  int left_stops[MAX_FACES];   // ascending
  int right_stops[MAX_FACES];  // descending
  int left_count = 0, right_count = 0;
  int left_next = lo, right_next = hi;  // the next word to list on each side
  int swaps = 0;
  for (;;) {
    const int left_end = std::min(left_next + BLOCK, hi + 1);
    for (int p = left_next; p < left_end; ++p) {
      left_stops[left_count] = p;
      left_count += e[p] <= above;
    }
    left_next = left_end;
    const int right_end = std::max(right_next - BLOCK, lo - 1);
    for (int p = right_next; p > right_end; --p) {
      right_stops[right_count] = p;
      right_count += e[p] >= below;
    }
    right_next = right_end;
    const int paired = std::min(left_count, right_count);
    while (swaps < paired && left_stops[swaps] <= right_stops[swaps]) ++swaps;
    // Both sides list the same number of words a round, so they are complete together.
    if (swaps < paired || left_next > hi) break;
  }
  // The pivot's word is in both lists, so there is at least one swap.
  for (int k = 0; k < swaps; ++k) std::swap(e[left_stops[k]], e[right_stops[k]]);
  // After the last swap the scans step on; if they have not passed each other they
  // scan once more and stop at their next listed word, or at the word the last swap
  // moved to their side, whichever comes first.
  const int last_left = left_stops[swaps - 1];
  const int last_right = right_stops[swaps - 1];
  int i = last_left + 1;
  int j = last_right - 1;
  if (i <= j) {
    i = swaps < left_count && left_stops[swaps] < last_right ? left_stops[swaps] : last_right;
    j = swaps < right_count && right_stops[swaps] > last_left ? right_stops[swaps] : last_left;
  }
  SubRanges next;
  if (lo < j) {
    next.add(lo, j);
    // The right part starts at j + 1 even when i = j + 2: the middle element takes
    // part in the right-hand sort again.
    if (j < hi) next.add(j + 1, hi);
  } else if (lo < hi) {
    next.add(i, hi);
  }
  return next;
}

// The recursion of the sort, with a list of ranges still to sort in place of the
// calls (the ranges are disjoint, so the order they are taken in changes nothing).
// A range of one word or none is left as it is (its partition swaps nothing and
// leaves nothing to sort), one of two words is swapped exactly when its partition
// swaps it (when the second key is not below the first, equal keys included), and
// one of three to five words is put in the order its sort would leave it, read
// from a table.
void sort_range(KeyedFace* e, int lo, int hi, bool small_sorts_from_table);

// Every test the sort makes compares two keys, so how it leaves a few words
// depends only on how their keys compare: on each key's rank, the number of keys
// above it. The table holds, for each rank pattern of three to five words, where
// each word comes from, found by sorting words with those ranks as keys once.
constexpr int SMALLEST_FROM_TABLE = 3;
constexpr int LARGEST_FROM_TABLE = 5;

class SmallSorts {
 public:
  SmallSorts() {
    for (int n = SMALLEST_FROM_TABLE; n <= LARGEST_FROM_TABLE; ++n) {
      int patterns = 1;
      for (int k = 0; k < n; ++k) patterns *= n;
      sources_[n].resize(static_cast<std::size_t>(patterns) * n);
      for (int pattern = 0; pattern < patterns; ++pattern) {
        KeyedFace words[LARGEST_FROM_TABLE];
        for (int k = 0, rest = pattern; k < n; ++k, rest /= n)
          words[k] =
              static_cast<KeyedFace>(static_cast<std::uint32_t>(-(rest % n)) << 16 | static_cast<std::uint32_t>(k));
        sort_range(words, 0, n - 1, false);
        for (int k = 0; k < n; ++k) sources_[n][pattern * n + k] = static_cast<std::uint8_t>(words[k] & 0xFFFF);
      }
    }
  }

  // The n words from e, n from 3 to 5.
  void sort(KeyedFace* e, int n) const {
    int rank[LARGEST_FROM_TABLE] = {};
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        rank[i] += key_of(e[j]) > key_of(e[i]);
        rank[j] += key_of(e[j]) < key_of(e[i]);
      }
    }
    int pattern = 0;
    for (int k = n - 1; k >= 0; --k) pattern = pattern * n + rank[k];
    const std::uint8_t* from = &sources_[n][static_cast<std::size_t>(pattern) * n];
    KeyedFace words[LARGEST_FROM_TABLE];
    for (int k = 0; k < n; ++k) words[k] = e[from[k]];
    for (int k = 0; k < n; ++k) e[k] = words[k];
  }

 private:
  std::vector<std::uint8_t> sources_[LARGEST_FROM_TABLE + 1];
};

const SmallSorts& small_sorts() {
  static const SmallSorts table;
  return table;
}

void sort_range(KeyedFace* e, int lo, int hi, bool small_sorts_from_table) {
  // Disjoint ranges, and at most one empty. Each call has its own: the table is
  // made by sorting, at the first small range of the first sort.
  KeyedRange pending[MAX_FACES + 1];
  int count = 0;
  pending[count++] = {lo, hi};
  while (count > 0) {
    const KeyedRange r = pending[--count];
    const int n = r.hi - r.lo + 1;
    if (n < 2) continue;
    if (n == 2) {
      if (key_of(e[r.hi]) >= key_of(e[r.lo])) std::swap(e[r.lo], e[r.hi]);
      continue;
    }
    if (small_sorts_from_table && n <= LARGEST_FROM_TABLE) {
      small_sorts().sort(e + r.lo, n);
      continue;
    }
    const SubRanges next = partition_keyed(e, r.lo, r.hi);
    for (int k = 0; k < next.count; ++k) pending[count++] = {next.lo[k], next.hi[k]};
  }
}

void sort_keyed(int lo, int hi) { sort_range(keyed_faces, lo, hi, true); }

// The ranges a partition step leaves are disjoint, so they are sorted side by side,
// each exactly as the one recursive sort would sort it. The first steps (a partition
// costs about a nanosecond a word, less than handing it to another thread) split the
// largest range left until there are a few ranges per thread; those are then sorted
// whole, the largest first, each going to the thread with the least work so far.
constexpr int RANGES_PER_THREAD = 4;
constexpr int MAX_RANGES = 64;
constexpr int SMALLEST_SPLIT = 32;  // a smaller range is left whole

void sort_keyed_shared(int lo, int hi) {
  const int threads = shared_threads();
  if (threads == 1) {
    sort_keyed(lo, hi);
    return;
  }
  const int wanted = std::min(threads * RANGES_PER_THREAD, MAX_RANGES - 1);
  KeyedRange ranges[MAX_RANGES] = {{lo, hi}};
  int count = 1;
  while (count < wanted) {
    const auto largest =
        std::max_element(ranges, ranges + count, [](KeyedRange a, KeyedRange b) { return a.hi - a.lo < b.hi - b.lo; });
    if (largest->hi - largest->lo + 1 < SMALLEST_SPLIT) break;
    const SubRanges next = partition_keyed(keyed_faces, largest->lo, largest->hi);
    *largest = ranges[--count];  // the split range leaves the list
    for (int k = 0; k < next.count; ++k) ranges[count++] = {next.lo[k], next.hi[k]};
  }

  std::sort(ranges, ranges + count, [](KeyedRange a, KeyedRange b) { return a.hi - a.lo > b.hi - b.lo; });
  int owner[MAX_RANGES];
  int load[MAX_RANGES] = {};
  for (int r = 0; r < count; ++r) {
    const int t = static_cast<int>(std::min_element(load, load + threads) - load);
    owner[r] = t;
    load[t] += ranges[r].hi - ranges[r].lo + 1;
  }
  for_each_shared(threads, [&](int t) {
    for (int r = 0; r < count; ++r)
      if (owner[r] == t) sort_keyed(ranges[r].lo, ranges[r].hi);
  });
}

}  // namespace

void sort_faces(int lo, int hi) {
  // The keys travel with the face numbers during the sort (the same swaps as
  // sorting face_order through depth_key, without the indirection).
  for (int p = lo; p <= hi; ++p) {
    const std::uint16_t f = face_order[p];
    keyed_faces[p] =
        static_cast<KeyedFace>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(depth_key[f])) << 16 | f);
  }
  sort_keyed_shared(lo, hi);
  for (int p = lo; p <= hi; ++p) face_order[p] = static_cast<std::uint16_t>(keyed_faces[p]);
}

}  // namespace quib
