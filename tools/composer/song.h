// The song as the composer builds it: samples, order list and pattern cells,
// before they are written out as a "6CHN" module.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace composer {

inline constexpr int CHANNELS = 6;
inline constexpr int ROWS = 64;
inline constexpr int SAMPLE_SLOTS = 31;
inline constexpr int ORDER_SLOTS = 128;

struct Cell {
  std::uint8_t sample = 0;   // 0 none, 1..31
  std::uint16_t period = 0;  // finetune-0 period, 0 no note
  std::uint8_t effect = 0;   // effect number 0..15
  std::uint8_t param = 0;
  bool has_note = false;    // the note column (sample and period) is taken
  bool has_effect = false;  // the effect column is taken
};

using Row = std::array<Cell, CHANNELS>;
using Pattern = std::array<Row, ROWS>;

struct Sample {
  std::string name;        // at most 22 characters
  std::string recipe;      // which synthesiser makes it; empty = unused slot
  std::size_t length = 0;  // bytes
  std::uint8_t volume = 0;
  std::uint8_t finetune = 0;  // 0..15, 8..15 stand for -8..-1
  bool loops = false;         // loops to its end
  int base_note = 0;          // MIDI note sounding at period 428 (finetune 0 row)
  std::vector<std::int8_t> data;
  std::size_t loop_start = 0;   // bytes
  std::size_t loop_length = 2;  // bytes; 2 is the usual "no loop"
};

struct Song {
  std::string title;
  std::array<Sample, SAMPLE_SLOTS> samples;
  std::vector<std::uint8_t> order;
  std::uint8_t restart_position = 0;
  std::vector<Pattern> patterns;
};

}  // namespace composer
