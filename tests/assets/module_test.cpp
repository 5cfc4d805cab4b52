// Checks the embedded module against the figures the show depends on: layout,
// order list, samples, timing commands and the cue marks, read straight from the
// bytes with a reader of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "assets/assets.h"
#include "tests/assets/module_cells.h"

namespace {

using module_bytes::Cell;
using module_bytes::cell;
using module_bytes::CHANNELS;
using module_bytes::HEADER;
using module_bytes::module;
using module_bytes::PATTERN_BYTES;
using module_bytes::PATTERNS;
using module_bytes::sample_byte;
using module_bytes::sample_record;
using module_bytes::SampleRecord;

const std::vector<int> ORDER = {12, 13, 13, 13, 14, 6, 7, 6, 8, 7,  9,  10, 11, 0,  1,  2,  3,  0,
                                1,  2,  3,  4,  4,  5, 5, 4, 4, 5,  5,  15, 16, 15, 17, 16, 18, 10,
                                11, 0,  1,  2,  3,  0, 1, 2, 3, 15, 16, 15, 17, 16, 18, 10, 11, 19};

// (pattern, row, effect << 8 | param) of every cell that carries a given command.
using Mark = std::tuple<int, int, int>;

std::set<Mark> marks_where(bool (*wanted)(const Cell&)) {
  std::set<Mark> found;
  for (int p = 0; p < PATTERNS; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int ch = 0; ch < CHANNELS; ++ch) {
        const Cell c = cell(p, r, ch);
        if (wanted(c)) {
          found.insert({p, r, c.effect * 256 + c.param});
        }
      }
    }
  }
  return found;
}

TEST(Module, LayoutAndSongHeader) {
  EXPECT_EQ(assets::MODULE_BYTES, HEADER + PATTERNS * PATTERN_BYTES + 33364u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(module()) + 1080, 4), "6CHN");
  EXPECT_EQ(module()[950], 54);   // song length
  EXPECT_EQ(module()[951], 127);  // restart position: not below 120, so the song wraps to 0
  for (std::size_t i = 0; i < 128; ++i) {
    const int expected = i < ORDER.size() ? ORDER[i] : 0;
    EXPECT_EQ(module()[952 + i], expected) << "order position " << i;
  }
  // The loader keeps (highest pattern number in all 128 entries) + 1 patterns.
  int highest = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    highest = std::max(highest, static_cast<int>(module()[952 + i]));
  }
  EXPECT_EQ(highest + 1, PATTERNS);
}

TEST(Module, SampleRecords) {
  struct Expected {
    int words;
    int finetune;
    int volume;
    bool loops;
  };
  const Expected table[6] = {
      {5559, 0, 64, true},   {6859, 0, 64, true},   {1066, 12, 57, false},
      {1066, 12, 57, false}, {1066, 12, 57, false}, {1066, 12, 57, false},
  };
  for (int n = 1; n <= 31; ++n) {
    const SampleRecord s = sample_record(n);
    if (n > 6) {
      EXPECT_EQ(s.length_words, 0) << "sample " << n;
      continue;
    }
    const Expected& e = table[n - 1];
    EXPECT_EQ(s.length_words, e.words) << "sample " << n;
    EXPECT_EQ(s.finetune, e.finetune) << "sample " << n;
    EXPECT_EQ(s.volume, e.volume) << "sample " << n;
    if (e.loops) {
      EXPECT_GT(s.loop_length_words, 1) << "sample " << n;
      EXPECT_EQ(s.loop_start_words + s.loop_length_words, s.length_words) << "sample " << n;
      // The sample offset 0x11 (4352 bytes) must land inside the sample.
      EXPECT_GT(s.length_words * 2, 4352) << "sample " << n;
    } else {
      EXPECT_EQ(s.loop_start_words, 0) << "sample " << n;
      EXPECT_EQ(s.loop_length_words, 1) << "sample " << n;  // 2 bytes: no loop
    }
  }
}

TEST(Module, OneShotsEndInSilenceAndLoopsCloseSmoothly) {
  for (int n = 3; n <= 6; ++n) {
    const std::size_t length = static_cast<std::size_t>(sample_record(n).length_words) * 2;
    for (std::size_t i = length - 8; i < length; ++i) {
      EXPECT_EQ(sample_byte(n, i), 0) << "sample " << n << " byte " << i;
    }
  }
  for (int n = 1; n <= 2; ++n) {
    const SampleRecord s = sample_record(n);
    const std::size_t start = static_cast<std::size_t>(s.loop_start_words) * 2;
    const std::size_t end = static_cast<std::size_t>(s.length_words) * 2;
    // Across the loop seam the wave goes on as if the loop start followed
    // the last byte: the step there is no bigger than the steps around it.
    int largest_step = 0;
    for (std::size_t i = start + 1; i < end; ++i) {
      largest_step = std::max(largest_step, std::abs(sample_byte(n, i) - sample_byte(n, i - 1)));
    }
    const int seam = std::abs(sample_byte(n, start) - sample_byte(n, end - 1));
    EXPECT_LE(seam, largest_step) << "sample " << n;
    EXPECT_GT(largest_step, 0) << "sample " << n;
  }
}

TEST(Module, CellsUseOnlyTheShippedEffectsNotesAndSamples) {
  static const std::set<int> periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                        428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                        214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  for (int p = 0; p < PATTERNS; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int ch = 0; ch < CHANNELS; ++ch) {
        const Cell c = cell(p, r, ch);
        SCOPED_TRACE(testing::Message() << "pattern " << p << " row " << r << " channel " << ch);
        EXPECT_LE(c.sample, 6);
        EXPECT_TRUE(c.period == 0 || periods.count(c.period) == 1) << c.period;
        const int ex = c.effect * 256 + c.param;
        const bool allowed = ex == 0 || ex == 0x3FF || ex == 0x911 || ex == 0x903 ||
                             (c.effect == 0xC && c.param <= 64) || ex == 0xE11 || c.effect == 0xF ||
                             (c.effect == 0xE && (c.param >> 4) == 0xC);
        EXPECT_TRUE(allowed) << std::hex << ex;
        if (c.effect == 0x9 && c.sample != 0) {
          // Only the two long samples reach past the offsets.
          EXPECT_TRUE(c.param == 0x03 || c.sample <= 2) << "sample " << c.sample;
        }
      }
    }
  }
}

TEST(Module, UsesEachOfTheShippedEffects) {
  // Tone portamento FF, both sample offsets, set volume, fine portamento up 1,
  // speed and tempo, and the cue marks: the module relies on all of them.
  std::set<int> kinds;
  for (const Mark& m : marks_where([](const Cell& c) { return c.effect != 0 || c.param != 0; })) {
    const int ex = std::get<2>(m);
    const int effect = ex >> 8;
    kinds.insert(effect == 0xC || effect == 0xF ? effect << 8 : effect == 0xE ? ex & 0xFF0 : ex);
  }
  EXPECT_EQ(kinds, (std::set<int>{0x3FF, 0x903, 0x911, 0xC00, 0xE10, 0xEC0, 0xF00}));
}

TEST(Module, TimingCommandsStandOnlyWhereTheTimelineNeedsThem) {
  std::set<Mark> expected = {{12, 0, 0xF02}, {12, 0, 0xF50}, {0, 0, 0xF02}, {19, 0, 0xF03}, {19, 46, 0xF08}};
  for (int r = 1; r <= 33; ++r) {
    expected.insert({12, r, 0xF50 + r});  // F51 ... F71: tempo 113, 45 ticks a second
  }
  EXPECT_EQ(marks_where([](const Cell& c) { return c.effect == 0xF; }), expected);
}

TEST(Module, CueMarksByPatternAndRow) {
  std::set<Mark> expected;
  for (const int p : {13, 14}) {
    for (const int r : {0, 56}) {
      expected.insert({p, r, 0xEC2});
    }
    for (const int r : {12, 24, 36, 48}) {
      expected.insert({p, r, 0xEC1});
    }
    for (const int r : {14, 26, 38, 50}) {
      expected.insert({p, r, 0xEC0});
    }
  }
  for (int r = 57; r <= 63; ++r) {
    expected.insert({14, r, 0xEC1});
  }
  for (const int p : {6, 7, 8, 9}) {
    expected.insert({p, 0, 0xEC4});
  }
  expected.insert({10, 0, 0xEC5});
  expected.insert({0, 0, 0xEC7});
  expected.insert({3, 48, 0xEC8});
  expected.insert({3, 56, 0xEC9});
  expected.insert({4, 0, 0xECA});
  // Every extended command is a cue mark (ECx) or the fine portamento E11;
  // in particular there is no EDx.
  EXPECT_EQ(marks_where([](const Cell& c) { return c.effect == 0xE && (c.param >> 4) == 0xC; }), expected);
  EXPECT_TRUE(
      marks_where([](const Cell& c) { return c.effect == 0xE && c.param != 0x11 && (c.param >> 4) != 0xC; }).empty());
}

TEST(Module, CuesFallOnTheOrderEntriesOfTheSceneTimeline) {
  // (order entry, row) -> cue value, as the scenes expect them in one pass.
  std::map<std::pair<int, int>, int> expected;
  for (int e = 1; e <= 4; ++e) {
    for (const int r : {0, 56}) {
      expected[{e, r}] = 2;
    }
    for (const int r : {12, 24, 36, 48}) {
      expected[{e, r}] = 1;
    }
    for (const int r : {14, 26, 38, 50}) {
      expected[{e, r}] = 0;
    }
  }
  for (int r = 57; r <= 63; ++r) {
    expected[{4, r}] = 1;
  }
  for (int e = 5; e <= 10; ++e) {
    expected[{e, 0}] = 4;
  }
  for (const int e : {11, 35, 51}) {
    expected[{e, 0}] = 5;
  }
  for (const int e : {13, 17, 37, 41}) {
    expected[{e, 0}] = 7;
  }
  for (const int e : {16, 20, 40, 44}) {
    expected[{e, 48}] = 8;
    expected[{e, 56}] = 9;
  }
  for (const int e : {21, 22, 25, 26}) {
    expected[{e, 0}] = 10;
  }
  std::map<std::pair<int, int>, int> found;
  for (int e = 0; e < module()[950]; ++e) {
    const int p = module()[952 + static_cast<std::size_t>(e)];
    for (int r = 0; r < 64; ++r) {
      for (int ch = 0; ch < CHANNELS; ++ch) {
        const Cell c = cell(p, r, ch);
        if (c.effect == 0xE && (c.param >> 4) == 0xC) {
          found[{e, r}] = c.param & 0x0F;
        }
      }
    }
  }
  EXPECT_EQ(found, expected);
}

TEST(Module, OnePassLastsAbout157Seconds) {
  // As the player times it: speed ticks a row; tempo t gives floor(2t / 5)
  // ticks a second. The song starts at speed 6 and 50 ticks a second.
  int speed = 6;
  int rate = 50;
  double ms = 0.0;
  double start_of_last = 0.0;
  for (int e = 0; e < module()[950]; ++e) {
    start_of_last = ms;
    const int p = module()[952 + static_cast<std::size_t>(e)];
    for (int r = 0; r < 64; ++r) {
      for (int ch = 0; ch < CHANNELS; ++ch) {
        const Cell c = cell(p, r, ch);
        if (c.effect == 0xF && c.param != 0) {
          (c.param < 32 ? speed : rate) = c.param < 32 ? c.param : 2 * c.param / 5;
        }
      }
      ms += 1000.0 * speed / rate;
    }
  }
  EXPECT_NEAR(start_of_last, 151040.0, 50.0);
  EXPECT_NEAR(ms, 157300.0, 100.0);
}

}  // namespace
