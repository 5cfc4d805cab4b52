// The tune as the pattern data shows it, section by section: the themes' lead
// moves mostly by step and breathes, the lead and the drums play with accents in
// every pattern, each section has a drum track of its own, a fill leads into
// every new section, the build-up's drums grow denser pattern by pattern, the main
// theme's phrases differ and are answered, the themes swing, the bridge opens with
// a breakdown, the ending fades out, and every note plays in tune on the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "music/effects.h"
#include "music/music_data.h"
#include "music/tables.h"
#include "tests/assets/module_cells.h"

namespace {

using module_bytes::Cell;
using module_bytes::cell;
using module_bytes::module;
using module_bytes::sample_byte;
using module_bytes::sample_record;

constexpr int LEAD = 2;
constexpr int DRUMS = 0;
constexpr int HATS = 5;  // the hi-hats' channel where it carries only drums
constexpr int ROWS = 64;
constexpr int ECHO = 5;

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

// Rows of a pattern where a channel starts a note.
std::vector<int> onsets(int pattern, int channel, int first_row = 0, int last_row = ROWS - 1) {
  std::vector<int> rows;
  for (int row = first_row; row <= last_row; ++row)
    if (cell(pattern, row, channel).period != 0) rows.push_back(row);
  return rows;
}

TEST(Music, TheMainThemesPhrasesDifferAndAreAnswered) {
  // Each phrase has a rhythm of its own in its first bar.
  for (int a = 0; a <= 3; ++a)
    for (int b = a + 1; b <= 3; ++b)
      EXPECT_NE(onsets(a, LEAD, 0, 31), onsets(b, LEAD, 0, 31)) << "patterns " << a << " and " << b;
  // Where the lead of the first three phrases falls silent, another channel
  // answers: an arpeggio or a reply phrase on channel 3 or 4.
  for (const int p : {0, 1, 2}) {
    const std::size_t answers = onsets(p, 3, 48).size() + onsets(p, 4, 48).size();
    EXPECT_GE(answers, 3u) << "pattern " << p;
  }
  // The two statements of the hook over A minor are no copies of each other.
  int played = 0, shared = 0;
  for (int row = 0; row < ROWS; ++row) {
    for (int ch = 0; ch < module_bytes::CHANNELS; ++ch) {
      const Cell x = cell(0, row, ch), y = cell(2, row, ch);
      const bool empty_x = x.period == 0 && x.effect == 0 && x.param == 0;
      const bool empty_y = y.period == 0 && y.effect == 0 && y.param == 0;
      if (empty_x && empty_y) continue;
      ++played;
      shared += x.sample == y.sample && x.period == y.period && x.effect == y.effect && x.param == y.param ? 1 : 0;
    }
  }
  EXPECT_LE(2 * shared, played) << "patterns 0 and 2 share " << shared << " of " << played << " cells";
}

// Swing and pushed accents: notes that start between the grid's even rows.
TEST(Music, TheThemesSwing) {
  for (const char* theme : {"main theme", "second theme"}) {
    const auto& section =
        *std::find_if(SECTIONS.begin(), SECTIONS.end(), [&](const Section& s) { return std::string(s.name) == theme; });
    int odd = 0;
    for (const int p : section.patterns)
      for (int ch = 0; ch < module_bytes::CHANNELS; ++ch)
        for (const int row : onsets(p, ch)) odd += row % 2;
    EXPECT_GE(odd, 16) << theme;
  }
}

TEST(Music, TheBridgeOpensWithABreakdown) {
  // Pattern 4: the lead, its echo and the pad alone; the bass's loop silenced.
  EXPECT_TRUE(onsets(4, DRUMS).empty());
  EXPECT_TRUE(onsets(4, 1).empty());
  EXPECT_EQ(cell(4, 0, 1).effect * 256 + cell(4, 0, 1).param, 0xC00);
  EXPECT_FALSE(onsets(4, LEAD).empty());
  // Pattern 5 brings the drums and the bass back.
  EXPECT_FALSE(onsets(5, DRUMS).empty());
  EXPECT_FALSE(onsets(5, 1).empty());
}

// From row 46 of the ending every channel fades from its own volume: no volume
// rises, and from row 59 on every channel playing a looping sample is at 0 (a
// one-shot ends by itself).
TEST(Music, TheEndingFadesEveryChannelToSilence) {
  constexpr int ENDING = 19, FADE_FROM = 46, SILENT_FROM = 59;
  for (int ch = 0; ch < module_bytes::CHANNELS; ++ch) {
    int volume = -1, sample = 0;
    for (int row = 0; row < ROWS; ++row) {
      const Cell c = cell(ENDING, row, ch);
      const int before = volume;
      if (c.sample != 0) {
        sample = c.sample;
        volume = sample_volume(c.sample);
      }
      if (c.effect == 0xC) volume = c.param;
      if (row >= FADE_FROM && before >= 0) {
        EXPECT_LE(volume, before) << "channel " << ch << " row " << row;
      }
      if (row >= SILENT_FROM && sample_record(sample).loop_length_words > 1) {
        EXPECT_EQ(volume, 0) << "channel " << ch << " row " << row;
      }
    }
  }
}

// Every note of the pitched samples, as the player and the chip play it, within
// 3 cents of equal temperament. The player turns a note's period into the pitch
// table's value; the chip reads only bits 15..1 of it, one unit of the value being
// 30.30 samples a second at the player's 20 voices. So the rate is a little off
// for each note in its own way, and the samples are tuned to where the errors of
// the notes they play lie closest together.
struct PitchedSample {
  int sample;
  int base_midi;  // the note it sounds written at its base (note 12 of its finetune's periods)
};
constexpr PitchedSample PITCHED[] = {{1, 40}, {2, 71}, {6, 43}};  // bass E2, lead B4, stab G2

double card_rate(int player_period) { return (quib::music_data.pitch_table[player_period] & 0xFFFE) * 30.30; }
double equal_temperament(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Magnitude of one frequency (cycles per byte) in bytes [from, from + n), Hann-windowed.
double magnitude(int sample, std::size_t from, std::size_t n, double f) {
  double re = 0.0, im = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    const double x = w * sample_byte(sample, from + i);
    re += x * std::cos(2.0 * std::numbers::pi * f * static_cast<double>(i));
    im -= x * std::sin(2.0 * std::numbers::pi * f * static_cast<double>(i));
  }
  return std::hypot(re, im);
}

// Cycles of the sample's fundamental in one byte, near `guess`. A loop holds whole
// cycles, so there it is the loop's strongest whole number of cycles; a one-shot is
// searched within 50 cents for the pitch whose first harmonics are strongest in its
// opening bytes.
double cycles_per_byte(int sample, double guess) {
  const module_bytes::SampleRecord r = sample_record(sample);
  if (r.loop_length_words > 1) {
    const std::size_t start = static_cast<std::size_t>(r.loop_start_words) * 2;
    const std::size_t length = static_cast<std::size_t>(r.loop_length_words) * 2;
    const int middle = static_cast<int>(std::lround(guess * static_cast<double>(length)));
    int best = middle;
    double strongest = 0.0;
    for (int cycles = middle - 4; cycles <= middle + 4; ++cycles) {
      double re = 0.0, im = 0.0;
      for (std::size_t i = 0; i < length; ++i) {
        const double phase = 2.0 * std::numbers::pi * cycles * static_cast<double>(i) / static_cast<double>(length);
        re += sample_byte(sample, start + i) * std::cos(phase);
        im -= sample_byte(sample, start + i) * std::sin(phase);
      }
      if (std::hypot(re, im) > strongest) {
        strongest = std::hypot(re, im);
        best = cycles;
      }
    }
    return best / static_cast<double>(length);
  }
  constexpr std::size_t OPENING = 1500;
  auto harmonics = [&](double cents) {
    const double f = guess * std::pow(2.0, cents / 1200.0);
    double sum = 0.0;
    for (int h = 1; h <= 5 && h * f < 0.5; ++h) sum += magnitude(sample, 0, OPENING, h * f);
    return sum;
  };
  // In whole cents over the 50 either side, then in twentieths around the best.
  double best = 0.0, strongest = harmonics(0.0);
  for (const auto& [reach, step] : {std::pair{50.0, 1.0}, std::pair{1.0, 0.05}}) {
    const double centre = best;
    for (double c = centre - reach; c <= centre + reach; c += step) {
      const double h = harmonics(c);
      if (h > strongest) {
        strongest = h;
        best = c;
      }
    }
  }
  return guess * std::pow(2.0, best / 1200.0);
}

TEST(Music, EveryNoteIsInTuneOnTheCard) {
  quib::build_pitch_table();
  std::map<int, double> content;  // sample -> cycles per byte
  for (const PitchedSample& p : PITCHED) {
    const int base_period = quib::period_table[sample_record(p.sample).finetune][12];
    content[p.sample] = cycles_per_byte(p.sample, equal_temperament(p.base_midi) / card_rate(base_period));
  }
  // Every note the song plays, in song order, so that a note without a sample
  // number plays the channel's sample.
  std::set<std::pair<int, int>> checked;  // (sample, note)
  int last_sample[module_bytes::CHANNELS] = {};
  for (int position = 0; position < module()[950]; ++position) {
    const int p = module()[952 + position];
    for (int row = 0; row < ROWS; ++row) {
      for (int ch = 0; ch < module_bytes::CHANNELS; ++ch) {
        const Cell c = cell(p, row, ch);
        if (c.sample != 0) last_sample[ch] = c.sample;
        // A detuned note (fine portamento up 1) is the chorus, one period sharp on purpose.
        if (c.period == 0 || (c.effect == 0xE && c.param == 0x11)) continue;
        const int s = last_sample[ch];
        const auto pitched =
            std::find_if(std::begin(PITCHED), std::end(PITCHED), [s](const PitchedSample& x) { return x.sample == s; });
        const int note = quib::note_of_period(static_cast<std::uint16_t>(c.period));
        if (pitched == std::end(PITCHED) || !checked.insert({s, note}).second) continue;
        const int period = quib::period_table[sample_record(s).finetune][note];
        const double cents =
            1200.0 * std::log2(card_rate(period) * content[s] / equal_temperament(pitched->base_midi + note - 12));
        EXPECT_LE(std::abs(cents), 3.0) << "sample " << s << " note " << note << " (" << pitched->base_midi + note - 12
                                        << " MIDI) plays " << cents << " cents off, first at position " << position
                                        << " row " << row << " channel " << ch;
      }
    }
  }
  EXPECT_GE(checked.size(), 30u);
}

}  // namespace
