// Every effect's row-tick and effect-tick action on one channel record, with the
// clamps at the ends of volumes, periods and tables.
#include "music/effects.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "music/music.h"
#include "music/music_data.h"
#include "music/tables.h"

namespace quib {

// Failures print the fields that matter here.
inline void PrintTo(const ChannelRecord& c, std::ostream* os) {
  *os << "{period " << c.period << ", pitch " << c.pitch_value << ", volume " << c.volume << ", effect "
      << int{c.effect_number} << "/" << std::hex << int{c.effect_parameter} << std::dec << ", target "
      << c.portamento_target << ", porta mem " << int{c.portamento_speed_memory} << ", vib pos "
      << int{c.vibrato_position} << " mem " << int{c.vibrato_speed_memory} << "/" << int{c.vibrato_depth_memory}
      << ", arp " << c.arpeggio_periods[0] << " " << c.arpeggio_periods[1] << " " << c.arpeggio_periods[2] << " step "
      << c.arpeggio_step << ", ticks " << c.ticks_in_row << ", trigger " << c.trigger_state << ", offset "
      << c.pending_offset << ", end " << c.end << ", finetune " << c.finetune << "}";
}

namespace test {
namespace {

// Picks the function a case runs: ROW calls row_tick_action, EFFECT calls effect_tick_action. Many
// effects act on just one of the two, so the table also has cases where the other tick must change
// nothing.
enum Tick { ROW, EFFECT };

// One row of the table below. The expected result is not written out in full: it is the starting
// state with change applied to it, so a case names just the fields that should differ and the rest
// must come out as they went in.
struct EffectCase {
  const char* name;
  Tick tick;
  // Runs inside the test body, after SetUp, so it may call pitch(). The table itself is
  // constructed during static initialization, before a pitch table is built, so a pitch must be
  // looked up inside a lambda and not stored in the case.
  std::function<void(ChannelRecord&)> before;  // the state, effect included
  // Works on a copy of the state that before left. An empty body states that the action must leave
  // the record alone, as for E90 on an effect tick.
  std::function<void(ChannelRecord&)> change;  // what the action changes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EffectCase. Without it a failing case would be shown as a dump of the struct's bytes instead of
// its name.
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

// The table is indexed by the period itself. Expected pitches come from the table too, so a case
// checks which period's entry lands in pitch_value, not whether that entry is right. It needs
// build_pitch_table to have run.
std::uint16_t pitch(int period) { return music_data.pitch_table[period]; }

// The parameter byte holds both hex digits: fx(c, 0xA, 0x23) is A with x = 2 and y = 3. For effect
// 0xE the high digit selects the sub-effect, so fx(c, 0xE, 0x93) is E9x with x = 3. The casts keep
// the low eight bits.
void fx(ChannelRecord& c, int number, int parameter) {
  c.effect_number = static_cast<std::uint8_t>(number);
  c.effect_parameter = static_cast<std::uint8_t>(parameter);
}

// One case a line or two, as a table reads: not for the formatter.
// clang-format off
const EffectCase effect_cases[] = {
    // ---- Row tick ----
    {"0xy arpeggio periods from the base note", ROW, [](auto& c) { c.period = 428; fx(c, 0x0, 0x37); },
     [](auto& c) { c.arpeggio_periods[0] = 428; c.arpeggio_periods[1] = 360; c.arpeggio_periods[2] = 285; }},
    {"0xy arpeggio on note 34 caps +3 at note 35", ROW, [](auto& c) { c.period = 120; fx(c, 0x0, 0x31); },
     [](auto& c) { c.arpeggio_periods[0] = 120; c.arpeggio_periods[1] = 113; c.arpeggio_periods[2] = 113; }},
    // note_table counts in finetune 0: period 441 (note 12 of finetune 12) reads as
    // note 11, so the arpeggio's base step is a note low (intended).
    {"0xy arpeggio of finetune 12 counts from note_table's note", ROW,
     [](auto& c) { c.finetune = 12; c.period = 441; fx(c, 0x0, 0x12); },
     [](auto& c) { c.arpeggio_periods[0] = 467; c.arpeggio_periods[1] = 441; c.arpeggio_periods[2] = 416; }},
    {"0xy arpeggio above period 856 reads note 0", ROW, [](auto& c) { c.finetune = 8; c.period = 907; fx(c, 0x0, 0x10); },
     [](auto& c) { c.arpeggio_periods[0] = 907; c.arpeggio_periods[1] = 856; c.arpeggio_periods[2] = 907; }},
    {"300 takes the remembered speed", ROW, [](auto& c) { c.portamento_speed_memory = 0x20; fx(c, 0x3, 0x00); },
     [](auto& c) { c.effect_parameter = 0x20; }},
    {"3xx remembers its speed", ROW, [](auto& c) { c.portamento_speed_memory = 0x20; fx(c, 0x3, 0xFF); },
     [](auto& c) { c.portamento_speed_memory = 0xFF; }},
    {"4x0 keeps the depth, takes the speed", ROW,
     [](auto& c) { c.vibrato_speed_memory = 0x30; c.vibrato_depth_memory = 5; fx(c, 0x4, 0x20); },
     [](auto& c) { c.vibrato_speed_memory = 0x20; c.effect_parameter = 0x25; }},
    {"40y keeps the speed, takes the depth", ROW,
     [](auto& c) { c.vibrato_speed_memory = 0x30; c.vibrato_depth_memory = 5; fx(c, 0x4, 0x07); },
     [](auto& c) { c.vibrato_depth_memory = 7; c.effect_parameter = 0x37; }},
    {"9xx sample offset in 256-byte steps", ROW, [](auto& c) { c.end = 0x2000; fx(c, 0x9, 0x11); },
     [](auto& c) { c.pending_offset = 0x1100; }},
    {"9xx beyond the end plays the last byte", ROW, [](auto& c) { c.end = 0x2000; fx(c, 0x9, 0x20); },
     [](auto& c) { c.pending_offset = 0x1FFF; }},
    {"Cxx sets the volume", ROW, [](auto& c) { c.volume = 10; fx(c, 0xC, 0x20); }, [](auto& c) { c.volume = 32; }},
    {"Cxx of 64 or more gives 63", ROW, [](auto& c) { c.volume = 10; fx(c, 0xC, 0x40); }, [](auto& c) { c.volume = 63; }},
    {"E1x fine portamento up, pitch left alone", ROW, [](auto& c) { c.period = 200; c.pitch_value = pitch(200); fx(c, 0xE, 0x13); },
     [](auto& c) { c.period = 197; }},
    {"E1x stops at the row's last period", ROW, [](auto& c) { c.period = 115; fx(c, 0xE, 0x1F); }, [](auto& c) { c.period = 113; }},
    {"E1x on period 0 underflows to the last period", ROW, [](auto& c) { c.period = 0; fx(c, 0xE, 0x11); },
     [](auto& c) { c.period = 113; }},
    {"E2x stops at the row's first period", ROW, [](auto& c) { c.period = 854; fx(c, 0xE, 0x25); }, [](auto& c) { c.period = 856; }},
    {"EAx stops at 63", ROW, [](auto& c) { c.volume = 60; fx(c, 0xE, 0xA5); }, [](auto& c) { c.volume = 63; }},
    {"EBx stops at 0", ROW, [](auto& c) { c.volume = 3; fx(c, 0xE, 0xB5); }, [](auto& c) { c.volume = 0; }},
    {"ECx does nothing at the row tick", ROW, [](auto& c) { fx(c, 0xE, 0xC5); }, [](auto&) {}},
    {"E9x does nothing at the row tick", ROW, [](auto& c) { fx(c, 0xE, 0x92); }, [](auto&) {}},
    {"1xx does nothing at the row tick", ROW, [](auto& c) { c.period = 300; fx(c, 0x1, 0x10); }, [](auto&) {}},
    {"Axy does nothing at the row tick", ROW, [](auto& c) { c.volume = 30; fx(c, 0xA, 0x0F); }, [](auto&) {}},

    // ---- Effect tick ----
    {"0xy arpeggio plays the step's period", EFFECT,
     [](auto& c) { c.period = 428; c.arpeggio_periods[0] = 428; c.arpeggio_periods[1] = 360; c.arpeggio_periods[2] = 285;
                   // Step 2 selects the third entry, 285, and just pitch_value follows it: period
                   // stays 428 so that the base note survives the arpeggio, and the step itself is
                   // not advanced by this action.
                   c.arpeggio_step = 2; fx(c, 0x0, 0x37); },
     [](auto& c) { c.pitch_value = pitch(285); }},
    {"1xx portamento up", EFFECT, [](auto& c) { c.period = 300; fx(c, 0x1, 0x10); },
     [](auto& c) { c.period = 284; c.pitch_value = pitch(284); }},
    {"1xx stops at the last period", EFFECT, [](auto& c) { c.period = 120; fx(c, 0x1, 0x10); },
     [](auto& c) { c.period = 113; c.pitch_value = pitch(113); }},
    {"1xx on period 0 underflows to the last period", EFFECT, [](auto& c) { c.period = 0; fx(c, 0x1, 0x01); },
     [](auto& c) { c.period = 113; c.pitch_value = pitch(113); }},
    {"2xx stops at the first period of finetune 8", EFFECT, [](auto& c) { c.finetune = 8; c.period = 900; fx(c, 0x2, 0x10); },
     [](auto& c) { c.period = 907; c.pitch_value = pitch(907); }},
    {"3xx glides toward the target", EFFECT, [](auto& c) { c.period = 400; c.portamento_target = 428; fx(c, 0x3, 0x10); },
     [](auto& c) { c.period = 416; c.pitch_value = pitch(416); }},
    {"3FF reaches the target at once", EFFECT, [](auto& c) { c.period = 400; c.portamento_target = 428; fx(c, 0x3, 0xFF); },
     [](auto& c) { c.period = 428; c.pitch_value = pitch(428); }},
    {"3xx from above stops at the target", EFFECT, [](auto& c) { c.period = 440; c.portamento_target = 428; fx(c, 0x3, 0x20); },
     [](auto& c) { c.period = 428; c.pitch_value = pitch(428); }},
    {"4xy vibrato: first half lowers the period", EFFECT, [](auto& c) { c.period = 428; fx(c, 0x4, 0x48); },
     [](auto& c) { c.vibrato_position = 16; c.pitch_value = pitch(428 - 98 * 8 / 128); }},
    {"4xy vibrato: second half raises it", EFFECT,
     [](auto& c) { c.period = 428; c.vibrato_position = 128; fx(c, 0x4, 0x2F); },
     [](auto& c) { c.vibrato_position = 136; c.pitch_value = pitch(428 + 50 * 15 / 128); }},
    {"4xy vibrato keeps within the row's periods", EFFECT,
     [](auto& c) { c.period = 114; c.vibrato_position = 56; fx(c, 0x4, 0x2F); },
     [](auto& c) { c.vibrato_position = 64; c.pitch_value = pitch(113); }},
    {"5xy slides x - y and glides with the remembered speed", EFFECT,
     [](auto& c) { c.volume = 1; c.period = 400; c.portamento_target = 428; c.portamento_speed_memory = 4; fx(c, 0x5, 0x25); },
     [](auto& c) { c.volume = 0; c.period = 404; c.pitch_value = pitch(404); }},
    {"5xy slide stops at 63", EFFECT, [](auto& c) { c.volume = 60; c.period = c.portamento_target = 428; fx(c, 0x5, 0xF1); },
     [](auto& c) { c.volume = 63; c.pitch_value = pitch(428); }},
    {"6xy slides and vibrates with the remembered speed and depth", EFFECT,
     [](auto& c) { c.volume = 10; c.period = 428; c.vibrato_speed_memory = 0x40; c.vibrato_depth_memory = 8; fx(c, 0x6, 0x03); },
     [](auto& c) { c.volume = 7; c.vibrato_position = 16; c.pitch_value = pitch(428 - 6); }},
    {"A with x = 15 on 60 gives 63", EFFECT, [](auto& c) { c.volume = 60; fx(c, 0xA, 0xF0); }, [](auto& c) { c.volume = 63; }},
    {"A slides down by y", EFFECT, [](auto& c) { c.volume = 10; fx(c, 0xA, 0x03); }, [](auto& c) { c.volume = 7; }},
    {"A gives x priority over y", EFFECT, [](auto& c) { c.volume = 10; fx(c, 0xA, 0x23); }, [](auto& c) { c.volume = 12; }},
    {"A stops at 0", EFFECT, [](auto& c) { c.volume = 2; fx(c, 0xA, 0x0F); }, [](auto& c) { c.volume = 0; }},
    {"E9x retriggers on tick x", EFFECT, [](auto& c) { c.ticks_in_row = 3; fx(c, 0xE, 0x93); },
     [](auto& c) { c.ticks_in_row = 0; c.trigger_state = TRIGGER_NOTE; }},
    {"E9x waits for tick x", EFFECT, [](auto& c) { c.ticks_in_row = 2; fx(c, 0xE, 0x93); }, [](auto&) {}},
    {"E90 never retriggers", EFFECT, [](auto& c) { c.ticks_in_row = 1; fx(c, 0xE, 0x90); }, [](auto&) {}},
    {"E1x does nothing on effect ticks", EFFECT, [](auto& c) { c.period = 300; fx(c, 0xE, 0x11); }, [](auto&) {}},
    {"Cxx does nothing on effect ticks", EFFECT, [](auto& c) { c.volume = 3; fx(c, 0xC, 0x30); }, [](auto&) {}},
    {"9xx does nothing on effect ticks", EFFECT, [](auto& c) { c.end = 100; fx(c, 0x9, 0x01); }, [](auto&) {}},
};
// clang-format on

class EffectActions : public ::testing::TestWithParam<EffectCase> {
 protected:
  // Runs before each case, so no case sees song state left by another. The pitch table is a member
  // of music_data, hence the reset comes first and the build second.
  void SetUp() override {
    music_reset_data();
    build_pitch_table();
  }
};

// Compares the record after the action with a separately edited copy of the record before it. This
// catches a wrong result and also a side effect on a field that the case does not mention.
TEST_P(EffectActions, ChangeOnlyWhatTheyShould) {
  const EffectCase& c = GetParam();
  ChannelRecord record;
  c.before(record);
  // The copy must be taken after before and ahead of the action. Taken later, it would already
  // contain what the action did, and an unwanted change would pass unnoticed.
  ChannelRecord expected = record;
  c.change(expected);
  if (c.tick == ROW) {
    row_tick_action(record);
  } else {
    effect_tick_action(record);
  }
  // One comparison through the record's own operator==, so a field takes part only if that
  // operator covers it. A failure prints both records with the PrintTo for ChannelRecord above.
  EXPECT_EQ(record, expected);
}

// Turns the table into one named test per row, so a single effect can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Table, EffectActions, ::testing::ValuesIn(effect_cases),
                         [](const ::testing::TestParamInfo<EffectCase>& param_info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so other characters become underscores. The cast is needed
                           // because std::isalnum is undefined for a negative char.
                           for (const char* p = param_info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           // The index keeps names unique even if two descriptions become equal
                           // after the replacement. The first row becomes
                           // 0_0xy_arpeggio_periods_from_the_base_note.
                           return std::to_string(param_info.index) + "_" + name;
                         });

// ECx and EDx write the global sync_byte, which is not part of a channel record, so the table
// above cannot show their result and they are checked here.
TEST(EffectMarks, SetSyncByteOnEffectTicksOnly) {
  music_reset_data();
  // ECx stores its low digit, so 0xC5 gives 5 and 0xCF gives 15. EDx gives 0x7F whatever its
  // digit, which 0xD3 and 0xD0 show.
  struct Case {
    int parameter;
    std::uint8_t want;
  } cases[] = {{0xC5, 5}, {0xC0, 0}, {0xCF, 15}, {0xD3, 0x7F}, {0xD0, 0x7F}};
  for (const Case& c : cases) {
    ChannelRecord record;
    fx(record, 0xE, c.parameter);
    // A value that no case expects, so that both a write on the row tick and a missing write on
    // the effect tick are noticed.
    sync_byte = 0xAA;
    row_tick_action(record);
    EXPECT_EQ(sync_byte, 0xAA);
    effect_tick_action(record);
    EXPECT_EQ(sync_byte, c.want) << std::hex << c.parameter;
  }
}

// These effects act on the song and not on the channel, so the test compares the global position,
// speed and tempo and ignores the record. Checking the six values together also shows that a jump
// leaves the tempo alone and a tempo change leaves the position alone.
TEST(SongEffects, JumpBreakAndSpeedAtTheRowTick) {
  struct Case {
    int effect, parameter;
    // Expected values after the row tick. A jump or break sets row to 63, the last of the pattern;
    // Dxx leaves order at 7 and puts its target in break_row.
    std::uint16_t row, order, break_row, speed, countdown;
    std::uint32_t fraction;
  };
  // Ticks per millisecond as a 32-bit binary fraction: 50 ticks a second is 0.05 a millisecond,
  // and 0.05 * 2^32 rounds down to 214,748,364.
  const std::uint32_t f50 = 214'748'364;  // floor(50 * 2^32 / 1000)
  // Dxx reads its digits as decimal: 0x32 is 3 * 10 + 2 = row 32, and 0x5E is 5 * 10 + 14 = 64.
  // For Fxx, 0x01 to 0x1F is a speed and also replaces the countdown, while 0x20 and up is a tempo
  // of floor(2 * parameter / 5) ticks a second: 113 gives 45.2, so 45.
  const Case cases[] = {
      {0xB, 0x12, 63, 0x12, 0, 6, 3, f50},      {0xD, 0x32, 63, 7, 32, 6, 3, f50},
      {0xD, 0x80, 63, 7, 63, 6, 3, f50},  // capped at 0x63
      {0xD, 0x5E, 63, 7, 0, 6, 3, f50},   // row 64 is past the pattern: row 0
      {0xF, 0x00, 20, 7, 0, 6, 3, f50},   // nothing
      {0xF, 0x02, 20, 7, 0, 2, 2, f50},   // this row lasts 2 ticks already
      {0xF, 0x1F, 20, 7, 0, 31, 31, f50},       {0xF, 0x71, 20, 7, 0, 6, 3, 193'273'528},  // 113: 45 ticks a second
      {0xF, 0x7D, 20, 7, 0, 6, 3, f50},                                                    // 125: 50
      {0xF, 0x20, 20, 7, 0, 6, 3, 51'539'607},                                             // 32: 12
      {0xF, 0xFF, 20, 7, 0, 6, 3, 438'086'664},                                            // 255: 102
  };
  for (const Case& c : cases) {
    // The expectations below do not say which case they belong to; the trace adds effect and
    // parameter in hex, as the table writes them.
    SCOPED_TRACE(testing::Message() << std::hex << c.effect << "/" << c.parameter);
    // Clears what the previous case left behind. The speed of 6 and the break row of 0 expected in
    // untouched cases are not set here, so they are the values this reset has to supply.
    music_reset_data();
    music_data.tick_fraction = f50;
    // Differs from the default speed 6 and from the new speeds 2 and 31, so a countdown that was
    // reloaded can be told from one left alone.
    music_data.tick_countdown = 3;
    // Starting row and order differ from the results of a jump, so an effect that wrongly moves
    // the song, or fails to, shows up.
    song_row = 20;
    song_order = 7;
    ChannelRecord record;
    fx(record, c.effect, c.parameter);
    row_tick_action(record);
    EXPECT_EQ(song_row, c.row);
    EXPECT_EQ(song_order, c.order);
    EXPECT_EQ(music_data.break_row, c.break_row);
    EXPECT_EQ(music_data.speed, c.speed);
    EXPECT_EQ(music_data.tick_countdown, c.countdown);
    EXPECT_EQ(music_data.tick_fraction, c.fraction);
  }
}

}  // namespace
}  // namespace test
}  // namespace quib
