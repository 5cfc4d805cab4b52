// The tune as the pattern data shows it, section by section: the themes' lead
// moves mostly by step and breathes, the lead and the drums play with accents in
// every pattern, each section has a drum track of its own, a fill leads into
// every new section, and the build-up's drums grow denser pattern by pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "tests/module/module_cells.h"

namespace {

using module_bytes::Cell;
using module_bytes::cell;
using module_bytes::module;

constexpr int LEAD = 2;
constexpr int DRUMS = 0;
constexpr int HATS = 5;  // the hi-hats' channel where it carries only drums
constexpr int ROWS = 64;

struct Section {
  const char* name;
  std::vector<int> patterns;
};

const std::vector<Section> SECTIONS = {
    {"intro", {12}},
    {"poem", {13, 14}},
    {"build-up", {6, 7, 8, 9}},
    {"climax", {10, 11}},
    {"main theme", {0, 1, 2, 3}},
    {"bridge", {4, 5}},
    {"second theme", {15, 16, 17, 18}},
    {"ending", {19}},
};

int section_of(int pattern) {
  for (std::size_t s = 0; s < SECTIONS.size(); ++s)
    for (const int p : SECTIONS[s].patterns)
      if (p == pattern) return static_cast<int>(s);
  return -1;
}

// Semitone of a finetune-0 period, counted from C-1 (period 856).
int semitone(int period) {
  static const int periods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                  428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                  214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  return static_cast<int>(std::find(periods, periods + 36, period) - periods);
}

bool is_drum(int sample) { return sample >= 3 && sample <= 5; }
int sample_volume(int sample) { return sample <= 2 ? 64 : 57; }

// The channel's notes and their volumes, row by row: a note plays at its own
// volume command or at its sample's volume; a volume command alone changes it.
struct ChannelRows {
  std::vector<int> note_semitones;
  int rest_rows = 0;      // rows at volume 0
  std::set<int> volumes;  // the volume commands above 0
  int notes = 0;
  bool only_drums = true;
};

ChannelRows read_channel(int pattern, int channel) {
  ChannelRows out;
  int volume = -1;  // unknown until the pattern says
  for (int row = 0; row < ROWS; ++row) {
    const Cell c = cell(pattern, row, channel);
    if (c.period != 0) {
      ++out.notes;
      out.note_semitones.push_back(semitone(c.period));
      if (c.sample != 0) {
        volume = sample_volume(c.sample);
        out.only_drums = out.only_drums && is_drum(c.sample);
      }
    }
    if (c.effect == 0xC) {
      volume = c.param;
      if (c.param > 0) out.volumes.insert(c.param);
    }
    if (volume == 0) ++out.rest_rows;
  }
  return out;
}

TEST(Music, TheThemesLeadMovesMostlyByStepAndBreathes) {
  for (const char* theme : {"main theme", "second theme"}) {
    const auto& section =
        *std::find_if(SECTIONS.begin(), SECTIONS.end(), [&](const Section& s) { return std::string(s.name) == theme; });
    int steps = 0, intervals = 0, rests = 0;
    for (const int p : section.patterns) {
      const ChannelRows lead = read_channel(p, LEAD);
      for (std::size_t i = 1; i < lead.note_semitones.size(); ++i) {
        ++intervals;
        steps += std::abs(lead.note_semitones[i] - lead.note_semitones[i - 1]) <= 2 ? 1 : 0;
      }
      rests += lead.rest_rows;
    }
    const int rows = ROWS * static_cast<int>(section.patterns.size());
    EXPECT_GE(2 * steps, intervals) << theme << ": " << steps << " of " << intervals << " intervals are steps";
    EXPECT_GE(5 * rests, rows) << theme << ": the lead rests on " << rests << " of " << rows << " rows";
  }
}

TEST(Music, TheLeadAndTheDrumsPlayWithAccentsInEveryPattern) {
  for (int p = 0; p < module_bytes::PATTERNS; ++p) {
    for (const int channel : {LEAD, DRUMS, HATS}) {
      const ChannelRows rows = read_channel(p, channel);
      if (rows.notes == 0 || (channel == HATS && !rows.only_drums)) continue;
      EXPECT_GE(rows.volumes.size(), 4u) << "pattern " << p << " channel " << channel;
    }
  }
}

TEST(Music, EverySectionHasDrumsOfItsOwn) {
  auto same_drums = [](int a, int b) {
    for (int row = 0; row < ROWS; ++row) {
      const Cell x = cell(a, row, DRUMS), y = cell(b, row, DRUMS);
      if (x.sample != y.sample || x.period != y.period || x.effect != y.effect || x.param != y.param) return false;
    }
    return true;
  };
  for (int a = 0; a < module_bytes::PATTERNS; ++a) {
    for (int b = a + 1; b < module_bytes::PATTERNS; ++b) {
      if (section_of(a) == section_of(b)) continue;
      EXPECT_FALSE(same_drums(a, b)) << "patterns " << a << " (" << SECTIONS[section_of(a)].name << ") and " << b
                                     << " (" << SECTIONS[section_of(b)].name << ")";
    }
  }
}

// A fill: at least four snare or tom strokes (the kick tuned above its C) in the
// last eight rows, where the groove has one or two.
TEST(Music, AFillLeadsIntoEveryNewSection) {
  constexpr int KICK_PERIOD = 428;  // the kick written at its C
  const int length = module()[950];
  for (int position = 0; position + 1 < length; ++position) {
    const int here = module()[952 + position], next = module()[953 + position];
    if (section_of(here) == section_of(next)) continue;
    int strokes = 0;
    for (int row = ROWS - 8; row < ROWS; ++row) {
      const Cell c = cell(here, row, DRUMS);
      strokes += c.sample == 4 || (c.sample == 3 && c.period < KICK_PERIOD) ? 1 : 0;
    }
    EXPECT_GE(strokes, 4) << "position " << position << " (pattern " << here << ") before "
                          << SECTIONS[section_of(next)].name;
  }
}

TEST(Music, TheBuildUpsDrumsGrowDenser) {
  int before = 0;
  for (const int p : {6, 7, 8, 9}) {
    const int strokes = read_channel(p, DRUMS).notes;
    EXPECT_GT(strokes, before) << "pattern " << p;
    before = strokes;
  }
}

}  // namespace
