// The embedded module's pattern cells and samples, read straight from its bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "assets/assets.h"

namespace module_bytes {

inline constexpr int CHANNELS = 6;
inline constexpr int PATTERNS = 20;
inline constexpr std::size_t HEADER = 1084;
// 64 rows of 6 cells, 4 bytes each: 1536 bytes.
inline constexpr std::size_t PATTERN_BYTES = 64 * CHANNELS * 4;

inline const std::uint8_t* module() { return assets::module_file; }

struct Cell {
  int sample;
  int period;
  int effect;
  int param;
};

// The sample number is split over two bytes, its high half in the first and its low half in the
// third. The bytes 01 AC 1C 40 give sample 1, period 428, effect 0xC, param 64. No argument is
// range-checked.
inline Cell cell(int pattern, int row, int channel) {
  const std::uint8_t* c = module() + HEADER + static_cast<std::size_t>(pattern) * PATTERN_BYTES +
                          static_cast<std::size_t>(row * CHANNELS + channel) * 4;
  return {(c[0] & 0xF0) | (c[2] >> 4), (c[0] & 0x0F) * 256 + c[1], c[2] & 0x0F, c[3]};
}

// High byte first, the reverse of the object mesh's words.
inline int word_at(std::size_t offset) { return module()[offset] * 256 + module()[offset + 1]; }

// Lengths and loop points count words of two bytes; double them for byte offsets.
struct SampleRecord {
  int length_words;
  int finetune;
  int volume;
  int loop_start_words;
  int loop_length_words;
};

inline SampleRecord sample_record(int n) {  // n = 1..31
  const std::size_t r = 20 + static_cast<std::size_t>(n - 1) * 30;
  return {word_at(r + 22), module()[r + 24], module()[r + 25], word_at(r + 26), word_at(r + 28)};
}

// Offset of sample n's first byte in the module.
inline std::size_t sample_offset(int n) {
  // Sample data follows the last pattern, with the samples end to end, so sample 1 starts at 1084
  // + 20 * 1536 = 31804.
  std::size_t at = HEADER + PATTERNS * PATTERN_BYTES;
  for (int i = 1; i < n; ++i) {
    at += static_cast<std::size_t>(sample_record(i).length_words) * 2;
  }
  return at;
}

inline int sample_byte(int n, std::size_t i) { return static_cast<std::int8_t>(module()[sample_offset(n) + i]); }

}  // namespace module_bytes
