// The depth sort's pieces (render3d/depth_sort.cpp), for holding its fast forms to
// their plain ones: the scans' stops found sixteen words a step against one word at
// a time, and the sort with its small ranges read from a table against the sort
// that partitions every range.
#pragma once

#include <cstdint>

namespace quib::depth_sort {

// The words a sort or scan reads lie in an array with this many spare words on both
// sides of the range: a step reads up to 15 words past the range's ends.
inline constexpr int SPARE_WORDS = 15;

// Bit k: whether the scan from `start` (up, or with `down` down) stops at its k-th
// word, for count <= 64 words; a word is a key in the upper half over a face number.
std::uint64_t scan_stops(const std::int32_t* words, int start, int count, std::int32_t pivot, bool down);
// The same one word at a time (the form for a host without vector registers).
std::uint64_t scan_stops_plain(const std::int32_t* words, int start, int count, std::int32_t pivot, bool down);

// words[lo..hi] sorted by key, largest first, as the recursive quicksort leaves
// them; with small_sorts_from_table, ranges of three to five words from the table.
void sort_words(std::int32_t* words, int lo, int hi, bool small_sorts_from_table);

}  // namespace quib::depth_sort
