// The score's patterns as written, before they become cells: what the reader
// collects and the pattern builder turns into rows.
#pragma once

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "tools/composer/song.h"

namespace composer {

// One piece of a channel's part: a melodic line or a drum string.
struct Segment {
  bool drums = false;
  int sample = 0;                   // melodic lines: the sample of every note
  std::vector<std::string> tokens;  // melodic lines
  std::string steps;                // drum strings
  int step_rows = 1;                // drum strings: rows per character
  int line = 0;
};

struct Control {
  int row = 0;
  int effect = 0;
  int param = 0;
  int line = 0;
};

struct Echo {
  int source = 0;
  int target = 0;
  int delay = 0;
  int volume = 0;
  int line = 0;
};

struct ChannelPart {
  std::vector<Segment> segments;
  std::vector<Control> controls;
  bool segments_inherited = false;
  bool controls_inherited = false;
};

struct PatternText {
  bool defined = false;
  int line = 0;
  std::array<ChannelPart, CHANNELS> channels;
  std::vector<Echo> echoes;
};

// A score word as a whole decimal number from lo to hi; otherwise nothing, and
// `error` says why (the reader and the pattern builder put their place before it).
inline std::optional<int> score_number(const std::string& word, int lo, int hi, std::string& error) {
  std::size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(word, &used, 10);
  } catch (const std::exception&) {
    error = "not a number: " + word;
    return std::nullopt;
  }
  if (used != word.size() || v < lo || v > hi) {
    error = "expected a number " + std::to_string(lo) + ".." + std::to_string(hi) + ", got " + word;
    return std::nullopt;
  }
  return v;
}

struct Drum {
  int sample = 0;
  int note = 0;  // MIDI
  bool has_effect = false;
  int effect = 0;
  int param = 0;
};

}  // namespace composer
