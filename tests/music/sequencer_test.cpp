// The sequencer on small modules: rows and positions, speed, cue marks, jumps and
// breaks, the song's wrap, and what a cell does to its channel.
#include "music/sequencer.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "music/music_data.h"
#include "music/tables.h"
#include "tests/music/music_fixture.h"

namespace quib::test {
namespace {

using SequencerTest = MusicTest;

// Runs `ticks` sequencer ticks; returns (song_order, song_row) after each.
std::vector<std::pair<int, int>> run_ticks(int ticks) {
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < ticks; ++i) {
    sequencer_tick();
    // Both values already point at what comes next: (1, 64) means that the next tick starts
    // position 1, and (3, 13) that it reads row 13 of position 2.
    seen.emplace_back(song_order, song_row);
  }
  return seen;
}

TEST_F(SequencerTest, FirstTickStartsPositionZeroAtRowZero) {
  ModuleSpec m;
  m.orders[0] = 2;
  m.set(2, 0, 1, cell(0, 0, 0xC, 0x21));
  load(m);
  // Row 64 is one past the last row, which makes the first tick start a pattern instead of reading
  // on in one.
  EXPECT_EQ(song_row, 64);
  EXPECT_EQ(song_order, 0);
  sequencer_tick();
  EXPECT_EQ(song_row, 1);
  // song_order moves on as soon as a position starts, so while position 0 plays it already reads
  // 1.
  EXPECT_EQ(song_order, 1);
  EXPECT_EQ(music_data.channel_record[1].volume, 0x21);  // pattern 2, not pattern 0
}

TEST_F(SequencerTest, SpeedCommandSetsTheRowLengthFromItsOwnRow) {
  // Without a speed command a row lasts 6 ticks. F02 on row 1 therefore gives 1, 7, 9, 11: row 0
  // keeps its 6 ticks and row 1 is the first to last 2. F00 gives 1, 7, 13, 19, so a zero
  // parameter leaves the speed at 6.
  struct Case {
    int row;  // where F0x stands
    int parameter;
    std::vector<int> row_ticks;  // ticks (from 1) that read a row
  } cases[] = {{0, 0x02, {1, 3, 5, 7}}, {1, 0x02, {1, 7, 9, 11}}, {0, 0x00, {1, 7, 13, 19}}, {0, 0x01, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " F" << c.parameter);
    music_reset_data();
    boot();
    ModuleSpec m;
    m.set(0, c.row, 2, cell(0, 0, 0xF, c.parameter));
    load(m);
    std::vector<int> row_ticks;
    for (int tick = 1; static_cast<int>(row_ticks.size()) < 4; ++tick) {
      // song_row changes only on a tick that reads a row, the first one included, where it goes
      // from 64 to 1. Effect ticks leave it alone, so comparing before and after finds the row
      // ticks.
      const std::uint16_t before = song_row;
      sequencer_tick();
      if (song_row != before) row_ticks.push_back(tick);
    }
    EXPECT_EQ(row_ticks, c.row_ticks);
  }
}

TEST_F(SequencerTest, CueMarkActsOnEveryEffectTickOfItsRowOnly) {
  // The first tick of a row reads it and the remaining speed - 1 ticks are effect ticks. At speed
  // 3 the mark acts on ticks 2 and 3; at speed 1 there is no effect tick, so it never acts.
  struct Case {
    int speed;
    std::vector<int> ticks_setting_5;  // with the main program acknowledging 5 by writing 6
  } cases[] = {{1, {}}, {2, {2}}, {3, {2, 3}}, {6, {2, 3, 4, 5, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed);
    music_reset_data();
    boot();
    ModuleSpec m;
    m.set(0, 0, 0, cell(0, 0, 0xF, c.speed));
    m.set(0, 0, 3, cell(0, 0, 0xE, 0xC5));
    load(m);
    std::vector<int> ticks;
    // Twelve ticks run past row 0 even at speed 6, where row 1 takes ticks 7 to 12, so a mark that
    // outlived its row would show up as extra entries.
    for (int tick = 1; tick <= 12; ++tick) {
      sequencer_tick();
      if (sync_byte == 5) {
        ticks.push_back(tick);
        // Overwriting the 5 lets the next effect tick be seen setting it again; otherwise one
        // write would look like many.
        sync_byte = 6;
      }
    }
    EXPECT_EQ(ticks, c.ticks_setting_5);
    EXPECT_EQ(sync_byte, c.speed == 1 ? 0 : 6);  // the acknowledgement stays
  }
}

// Positions one row long (F01 and D00 on row 0 of every pattern), so that every
// tick starts a position and (song_order, song_row) shows where the song goes.
struct SongCase {
  const char* name;
  std::uint8_t song_length, restart;
  // Called after the common cells are in place, so a case can add to them or replace them.
  std::function<void(ModuleSpec&)> arrange;
  std::vector<std::pair<int, int>> after_ticks;
};

const SongCase song_cases[] = {
    {"plays the positions in order, then wraps to 0",
     3,
     127,
     [](ModuleSpec&) {},
     {{1, 64}, {2, 64}, {3, 64}, {1, 64}, {2, 64}}},
    {"restart position below 120", 3, 1, [](ModuleSpec&) {}, {{1, 64}, {2, 64}, {3, 64}, {2, 64}, {3, 64}, {2, 64}}},
    {"restart position beyond the song plays that one over and over",
     2,
     5,
     [](ModuleSpec&) {},
     {{1, 64}, {2, 64}, {6, 64}, {6, 64}, {6, 64}}},
    {"Bxx jumps to position xx",
     4,
     127,
     [](ModuleSpec& m) { m.set(0, 0, 2, cell(0, 0, 0xB, 0x03)); },
     {{3, 64}, {4, 64}, {3, 64}}},
    {"Bxx and Dxy in one row jump to xx at the break row; the higher channel's break wins",
     4,
     127,
     [](ModuleSpec& m) {
       // Tick 1 reads both commands and leaves position 2 as the next one. Tick 2 starts there at
       // row 12, since the parameter 0x12 is read as decimal digits, and so leaves song_row at 13.
       // Rows 12 and 13 of that pattern are empty, so tick 3 simply goes on to 14.
       m.set(0, 0, 2, cell(0, 0, 0xB, 0x02));
       m.set(0, 0, 3, cell(0, 0, 0xD, 0x12));
     },
     {{2, 64}, {3, 13}, {3, 14}}},
    {"D80 starts the next pattern at row 63",
     3,
     127,
     [](ModuleSpec& m) {
       // Takes the place of the common D00 in channel 1. Its digits make row 80, beyond the
       // pattern, and row 63 is used: tick 2 reads that last row and leaves song_row at 64.
       m.set(0, 0, 1, cell(0, 0, 0xD, 0x80));
       m.set(1, 0, 1, cell(0, 0));  // pattern 1 would run on from row 0
     },
     {{1, 64}, {2, 64}, {3, 64}}},
    {"a break to row 64 (D5E) starts the next pattern at row 0",
     3,
     127,
     [](ModuleSpec& m) {
       // The digits make 5 * 10 + 14 = 64. Tick 2 then reads row 0 and leaves song_row at 1; with
       // row 63 it would be 64.
       m.set(0, 0, 1, cell(0, 0, 0xD, 0x5E));
       m.set(1, 0, 1, cell(0, 0));
     },
     {{1, 64}, {2, 1}, {2, 2}}},
    {"a song longer than the order table wraps at its end",
     200,
     127,
     [](ModuleSpec& m) { m.set(0, 0, 2, cell(0, 0, 0xB, 0x7F)); },
     {{127, 64}, {128, 64}, {127, 64}}},
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

class SongFlow : public MusicTest, public ::testing::WithParamInterface<SongCase> {};

TEST_P(SongFlow, PositionsFollowTheSong) {
  const SongCase& c = GetParam();
  ModuleSpec m;
  m.song_length = c.song_length;
  m.restart_position = c.restart;
  // All 128 entries are filled, not just song_length of them, because some cases play positions
  // beyond the song: position 5 plays pattern 1 and position 127 plays pattern 3.
  for (int position = 0; position < 128; ++position)
    m.orders[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>(position % 4);
  for (int p = 0; p < 4; ++p) {
    // The common commands use channels 0 and 1, which leaves 2 and 3 free for a case's jump or
    // break. Channel 3 comes after the common D00, so a break there overrides it.
    m.set(p, 0, 0, cell(0, 0, 0xF, 0x01));
    m.set(p, 0, 1, cell(0, 0, 0xD, 0x00));
  }
  // Must follow the loop above, or the common D00 would overwrite the cells that the break cases
  // put in channel 1.
  c.arrange(m);
  load(m);
  EXPECT_EQ(run_ticks(static_cast<int>(c.after_ticks.size())), c.after_ticks);
}

INSTANTIATE_TEST_SUITE_P(Table, SongFlow, ::testing::ValuesIn(song_cases),
                         [](const ::testing::TestParamInfo<SongCase>& param_info) {
                           // GoogleTest allows only letters, digits and underscores here, so the
                           // descriptive names cannot serve. The index follows the table order: a
                           // case inserted in the middle renumbers those after it.
                           return "case" + std::to_string(param_info.index);
                         });

// Row 0 starts sample 1 (looping, volume 40) at period 428 with a vibrato, at
// speed 2; row 1 holds the cell under test. The voice update's clearing of
// trigger_state and pending_offset is done by hand after each tick.
struct CellCase {
  const char* name;
  std::array<std::uint8_t, 4> row1;
  // At speed 2 row 1 has a single effect tick, so 1 is the highest useful value; a second extra
  // tick would read row 2.
  int extra_ticks;  // effect ticks of row 1 to run as well
  std::function<void(const ChannelRecord&, std::uint16_t vibrato_pitch)> check;
};

// Reads the table at the time of the call. The checks run after load, so they see the table that
// the player itself uses.
std::uint16_t pitch_of(int period) { return music_data.pitch_table[period]; }

const CellCase cell_cases[] = {
    {"a sample without a note resets the volume and switches the sample", cell(2, 0), 0,
     [](const ChannelRecord& c, std::uint16_t) {
       EXPECT_EQ(c.trigger_state, TRIGGER_SAMPLE);
       EXPECT_EQ(c.sample_number, 2);
       EXPECT_EQ(c.previous_sample_number, 1);
       EXPECT_EQ(c.volume, 63);    // volume 64 plays as 63
       EXPECT_EQ(c.finetune, 12);  // finetune byte 0x1C: its low nibble
       EXPECT_EQ(c.end, 200);      // a 2-byte loop is no loop
       EXPECT_EQ(c.voice_mode, VOICE_ONCE);
       EXPECT_EQ(c.period, 428);
     }},
    {"the same sample again: volume back, nothing to switch", cell(1, 0), 0,
     [](const ChannelRecord& c, std::uint16_t) {
       EXPECT_EQ(c.trigger_state, TRIGGER_SAMPLE);
       EXPECT_EQ(c.previous_sample_number, 1);
       EXPECT_EQ(c.volume, 40);
       // The sample is 1000 bytes long, but a looping voice ends where its loop ends.
       EXPECT_EQ(c.end, 600);  // loop start 200 + loop length 400
       EXPECT_EQ(c.voice_mode, VOICE_LOOP);
     }},
    {"a note with 3xx only moves the target", cell(0, 214, 0x3, 0xFF), 0,
     [](const ChannelRecord& c, std::uint16_t) {
       // No effect tick of row 1 has run yet, so the period still has its old value while the
       // target is already set.
       EXPECT_EQ(c.trigger_state, TRIGGER_NONE);
       EXPECT_EQ(c.portamento_target, 214);
       EXPECT_EQ(c.period, 428);
     }},
    {"a note with 5xy only moves the target", cell(0, 214, 0x5, 0x01), 0,
     [](const ChannelRecord& c, std::uint16_t) {
       EXPECT_EQ(c.trigger_state, TRIGGER_NONE);
       EXPECT_EQ(c.portamento_target, 214);
       EXPECT_EQ(c.period, 428);
     }},
    {"a note with EDx is not played, nor its sample change", cell(2, 214, 0xE, 0xD1), 0,
     [](const ChannelRecord& c, std::uint16_t) {
       // The sample number and its finetune are taken over even though nothing is triggered. That
       // is why the target is 220 and not the 214 written in the cell.
       EXPECT_EQ(c.trigger_state, TRIGGER_NONE);
       EXPECT_EQ(c.portamento_target, 220);  // note 24 in sample 2's finetune row
       EXPECT_EQ(c.period, 428);
       EXPECT_EQ(c.sample_number, 2);
     }},
    {"a note restarts the voice", cell(0, 214), 0,
     [](const ChannelRecord& c, std::uint16_t) {
       EXPECT_EQ(c.trigger_state, TRIGGER_NOTE);
       EXPECT_EQ(c.period, 214);
       EXPECT_EQ(c.pitch_value, pitch_of(214));
       EXPECT_EQ(c.vibrato_position, 0);
     }},
    {"a period above 856 is note 0", cell(0, 1000), 0,
     [](const ChannelRecord& c, std::uint16_t) { EXPECT_EQ(c.period, 856); }},
    {"a sample number above 31 names no sample", cell(0x25, 0), 0,
     [](const ChannelRecord& c, std::uint16_t) {
       // 0x25 is 37, which the cell can hold because the sample number is split over two of its
       // bytes. Sample 1 stays in place.
       EXPECT_EQ(c.trigger_state, TRIGGER_NONE);
       EXPECT_EQ(c.sample_number, 1);
     }},
    {"an effect from 7 on takes the pitch back to the base period", cell(0, 0, 0xC, 0x20), 0,
     [](const ChannelRecord& c, std::uint16_t) { EXPECT_EQ(c.pitch_value, pitch_of(428)); }},
    {"ECx leaves the vibrato's pitch", cell(0, 0, 0xE, 0xC1), 0,
     [](const ChannelRecord& c, std::uint16_t vibrato) { EXPECT_EQ(c.pitch_value, vibrato); }},
    {"an empty cell leaves the vibrato's pitch, also on its effect tick", cell(0, 0), 1,
     [](const ChannelRecord& c, std::uint16_t vibrato) { EXPECT_EQ(c.pitch_value, vibrato); }},
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellReading : public MusicTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellReading, ChangesTheChannelAsTheCellSays) {
  const CellCase& c = GetParam();
  ModuleSpec m;
  // Lengths and loops are in words here: sample 1 has 1000 bytes and loops 400 of them from byte
  // 200, while sample 2 has 200 bytes and a loop length of 2 bytes.
  m.samples = {{.words = 500, .volume = 40, .loop_start = 100, .loop_length = 200},
               {.words = 100, .finetune = 0x1C, .volume = 64, .loop_length = 1}};
  m.set(0, 0, 0, cell(1, 428, 0x4, 0x48));
  m.set(0, 0, 3, cell(0, 0, 0xF, 0x02));
  m.set(0, 1, 0, c.row1);
  load(m);
  ChannelRecord& ch = music_data.channel_record[0];
  auto tick = [&ch] {
    sequencer_tick();
    // Copied before the two fields are cleared, so that a check still sees the trigger this tick
    // raised. ch is a reference, so the clearing reaches the player's own record.
    const ChannelRecord seen = ch;
    ch.trigger_state = TRIGGER_NONE;
    ch.pending_offset = 0;
    return seen;
  };
  // The first tick reads row 0, the second is its effect tick, on which the vibrato bends the
  // pitch, and the third reads row 1.
  tick();
  const std::uint16_t vibrato_pitch = tick().pitch_value;
  // If the vibrato had left the pitch at the base value, the cases that tell a kept pitch from a
  // restored one would pass either way.
  ASSERT_NE(vibrato_pitch, pitch_of(428));
  ChannelRecord after = tick();
  for (int i = 0; i < c.extra_ticks; ++i) after = tick();
  c.check(after, vibrato_pitch);
}

INSTANTIATE_TEST_SUITE_P(Table, CellReading, ::testing::ValuesIn(cell_cases),
                         [](const ::testing::TestParamInfo<CellCase>& param_info) {
                           return "case" + std::to_string(param_info.index);
                         });

}  // namespace
}  // namespace quib::test
