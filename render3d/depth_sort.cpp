// The depth sort: Hoare's quicksort of face numbers by depth key, largest first.
// Faces with equal keys end in the order this procedure leaves them, which is the
// drawing order; so every way of sorting here makes exactly its swaps.
#include "render3d/depth_sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/packed_pixels.h"
#include "render3d/object_renderer.h"

namespace quib {

namespace {

// A face number with its key in the upper half: the sort moves one word per swap
// and reads the key without going through face_order.
using KeyedFace = std::int32_t;
std::int16_t key_of(KeyedFace e) { return static_cast<std::int16_t>(e >> 16); }

// The partition reads whole steps of sixteen words, the last one running up to 15
// words past its range at either end: every array it sorts has that many spare
// words on both sides.
constexpr int STEP_WORDS = 16;
constexpr int SPARE_WORDS = depth_sort::SPARE_WORDS;
static_assert(SPARE_WORDS == STEP_WORDS - 1);

KeyedFace keyed_storage[SPARE_WORDS + MAX_FACES + SPARE_WORDS];
KeyedFace* const keyed_faces = keyed_storage + SPARE_WORDS;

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

// The stops of up to 64 words of a scan as bits, bit k for the k-th word from
// `start`. Sixteen words a step, each test's lane keeping its own bit, the lanes'
// OR the step's sixteen bits. The last step reads on past the block (into the spare
// words at the array's ends) and drops those bits. The helpers below are unused
// where the host has no vector registers.
using Words = std::int32_t __attribute__((vector_size(16)));

[[maybe_unused]] std::uint64_t low_bits(int count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

[[maybe_unused, gnu::always_inline]] inline std::uint32_t or_of_lanes(Words v) {
  v |= __builtin_shufflevector(v, v, 2, 3, 0, 1);
  v |= __builtin_shufflevector(v, v, 1, 0, 3, 2);
  return static_cast<std::uint32_t>(v[0]);
}

[[maybe_unused]] Words load_words(const KeyedFace* p) {
  Words v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Each lane's bit in a step of sixteen words; going down, the lower words take the
// higher bits.
constexpr Words UP_BITS[4] = {{1, 2, 4, 8}, {16, 32, 64, 128}, {256, 512, 1024, 2048}, {4096, 8192, 16384, 32768}};
constexpr Words DOWN_BITS[4] = {{32768, 16384, 8192, 4096}, {2048, 1024, 512, 256}, {128, 64, 32, 16}, {8, 4, 2, 1}};

// Whether a scan stops at a word (or, lane by lane, at words).
template <bool Down>
auto stops(auto words, auto pivots) {
  if constexpr (Down) {
    return words >= pivots;
  } else {
    return words <= pivots;
  }
}

// The stops one word at a time: the form for a host without vector registers, and
// what scan_stops must equal everywhere.
template <bool Down>
std::uint64_t scan_stops_plain(const KeyedFace* e, int start, int count, KeyedFace pivot) {
  std::uint64_t bits = 0;
  for (int k = 0; k < count; ++k)
    bits |= static_cast<std::uint64_t>(stops<Down>(e[Down ? start - k : start + k], pivot)) << k;
  return bits;
}

// Going up from word `start` (the left scan, stopping at words not above `pivot`)
// or down (the right scan, stopping at words not below it).
template <bool Down>
std::uint64_t scan_stops(const KeyedFace* e, int start, int count, KeyedFace pivot) {
  if constexpr (HOST_HAS_VECTOR_REGISTERS) {
    std::uint64_t bits = 0;
    const auto& bit = Down ? DOWN_BITS : UP_BITS;
    const Words pivots = Words{} + pivot;
    for (int k = 0; k < count; k += STEP_WORDS) {
      const KeyedFace* p = Down ? e + start - k - (STEP_WORDS - 1) : e + start + k;
      const Words lanes =
          (stops<Down>(load_words(p), pivots) & bit[0]) | (stops<Down>(load_words(p + 4), pivots) & bit[1]) |
          (stops<Down>(load_words(p + 8), pivots) & bit[2]) | (stops<Down>(load_words(p + 12), pivots) & bit[3]);
      bits |= static_cast<std::uint64_t>(or_of_lanes(lanes)) << k;
    }
    return bits & low_bits(count);
  }
  return scan_stops_plain<Down>(e, start, count, pivot);
}

// A scan's stops are found a block at a time, one 64-bit word of bits.
constexpr int BLOCK = 64;

SubRanges partition_keyed(KeyedFace* e, int lo, int hi) {
  // Hoare's partition, largest key first. Keys equal to the pivot stop both scans,
  // so runs of equal keys are split; the order that leaves is the drawing order
  // (intended, as are the recursion bounds below).
  // A key above the pivot is a word above (pivot << 16) | 0xFFFF, and a key below
  // it a word below pivot << 16: the face number fills the low half.
  const auto pivot_high = static_cast<std::uint32_t>(static_cast<std::uint16_t>(key_of(e[(lo + hi) / 2]))) << 16;
  const auto above = static_cast<KeyedFace>(pivot_high | 0xFFFF);
  const auto below = static_cast<KeyedFace>(pivot_high);

  // Worked out without a branch per word. Each scan's stops are found a block of
  // 64 words at a time as bits, and the k-th swap exchanges the k-th stop from the
  // left with the k-th from the right until they cross. A block read after some
  // swaps may hold words a swap has moved, but only past the other scan's last
  // swap, where nothing reads them: the words between the two scans are untouched.
  int left_first = lo, right_last = hi;  // the blocks' ends
  std::uint64_t left = scan_stops<false>(e, lo, std::min(BLOCK, hi - lo + 1), above);
  std::uint64_t right = scan_stops<true>(e, hi, std::min(BLOCK, hi - lo + 1), below);
  // The next stop of each scan, reading on as its block runs out; -1 past the range.
  const auto next_left = [&]() {
    while (left == 0) {
      left_first += BLOCK;
      if (left_first > hi) return -1;
      left = scan_stops<false>(e, left_first, std::min(BLOCK, hi - left_first + 1), above);
    }
    return left_first + std::countr_zero(left);
  };
  const auto next_right = [&]() {
    while (right == 0) {
      right_last -= BLOCK;
      if (right_last < lo) return -1;
      right = scan_stops<true>(e, right_last, std::min(BLOCK, right_last - lo + 1), below);
    }
    return right_last - std::countr_zero(right);
  };
  // The pivot's word stops both scans, so there is at least one swap.
  int last_left = 0, last_right = 0;
  int l, r;
  for (;;) {
    l = next_left();
    r = next_right();
    if (l < 0 || r < 0 || l > r) break;
    std::swap(e[l], e[r]);
    last_left = l;
    last_right = r;
    left &= left - 1;
    right &= right - 1;
  }
  // After the last swap the scans step on; if they have not passed each other they
  // scan once more and stop at their next stop, or at the word the last swap moved
  // to their side, whichever comes first.
  int i = last_left + 1;
  int j = last_right - 1;
  if (i <= j) {
    i = l >= 0 && l < last_right ? l : last_right;
    j = r >= 0 && r > last_left ? r : last_left;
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
        KeyedFace storage[SPARE_WORDS + LARGEST_FROM_TABLE + SPARE_WORDS] = {};
        KeyedFace* const words = storage + SPARE_WORDS;
        for (int k = 0, rest = pattern; k < n; ++k, rest /= n)
          words[k] =
              static_cast<KeyedFace>(static_cast<std::uint32_t>(-(rest % n)) << 16 | static_cast<std::uint32_t>(k));
        sort_range(words, 0, n - 1, false);
        for (int k = 0; k < n; ++k) sources_[n][pattern * n + k] = static_cast<std::uint8_t>(words[k] & 0xFFFF);
      }
    }
  }

  // The n words from e, n from 3 to 5, each size with its own unrolled loops.
  void sort(KeyedFace* e, int n) const {
    static_assert(SMALLEST_FROM_TABLE == 3 && LARGEST_FROM_TABLE == 5);
    switch (n) {
      case 3: sort_of<3>(e); break;
      case 4: sort_of<4>(e); break;
      default: sort_of<5>(e); break;
    }
  }

 private:
  template <int N>
  void sort_of(KeyedFace* e) const {
    int rank[N] = {};
    for (int i = 0; i < N; ++i) {
      for (int j = i + 1; j < N; ++j) {
        rank[i] += key_of(e[j]) > key_of(e[i]);
        rank[j] += key_of(e[j]) < key_of(e[i]);
      }
    }
    int pattern = 0;
    for (int k = N - 1; k >= 0; --k) pattern = pattern * N + rank[k];
    const std::uint8_t* from = &sources_[N][static_cast<std::size_t>(pattern) * N];
    KeyedFace words[N];
    for (int k = 0; k < N; ++k) words[k] = e[from[k]];
    for (int k = 0; k < N; ++k) e[k] = words[k];
  }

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

}  // namespace

namespace depth_sort {

std::uint64_t scan_stops(const std::int32_t* words, int start, int count, std::int32_t pivot, bool down) {
  return down ? quib::scan_stops<true>(words, start, count, pivot)
              : quib::scan_stops<false>(words, start, count, pivot);
}

std::uint64_t scan_stops_plain(const std::int32_t* words, int start, int count, std::int32_t pivot, bool down) {
  return down ? quib::scan_stops_plain<true>(words, start, count, pivot)
              : quib::scan_stops_plain<false>(words, start, count, pivot);
}

void sort_words(std::int32_t* words, int lo, int hi, bool small_sorts_from_table) {
  sort_range(words, lo, hi, small_sorts_from_table);
}

}  // namespace depth_sort

void sort_faces(int lo, int hi) {
  // The keys travel with the face numbers during the sort (the same swaps as
  // sorting face_order through depth_key, without the indirection).
  for (int p = lo; p <= hi; ++p) {
    const std::uint16_t f = face_order[p];
    keyed_faces[p] =
        static_cast<KeyedFace>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(depth_key[f])) << 16 | f);
  }
  sort_keyed(lo, hi);
  for (int p = lo; p <= hi; ++p) face_order[p] = static_cast<std::uint16_t>(keyed_faces[p]);
}

}  // namespace quib
