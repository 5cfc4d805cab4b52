// The card layer on the port log: the probe, the register writes of a restart and of
// a sample change without a note, the volume writes, and silence without a card.
#include "music/card.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "music/music_data.h"
#include "music/tables.h"
#include "music/voice_phases.h"
#include "tests/music/music_fixture.h"

namespace quib::test {
namespace {

struct Access {
  std::uint16_t port;
  std::uint32_t value;
  int bits;
  bool write;
};

std::string hex(const char* format, unsigned a, unsigned b = 0) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The port log of a card at `base` as register operations: "voice 0", "w8 0D=03",
// "w16 09=4E20", "r16 8A=0007", "delay" (six reads of the mix-control port).
std::vector<std::string> decode(const std::vector<Access>& log, std::uint16_t base) {
  std::vector<std::string> out;
  unsigned reg = 0;
  int delay_reads = 0;
  for (const Access& a : log) {
    const int offset = a.port - base;
    if (!a.write && offset == 0) {
      if (++delay_reads == 6) {
        out.push_back("delay");
        delay_reads = 0;
      }
      continue;
    }
    if (a.write && offset == GUS_REGISTER_SELECT) {
      reg = a.value;
    } else if (a.write && offset == GUS_VOICE_SELECT) {
      out.push_back("voice " + std::to_string(a.value));
    } else if (a.write && offset == GUS_DATA_HIGH) {
      out.push_back(hex("w8 %02X=%02X", reg, a.value));
    } else if (a.write && offset == GUS_DATA_LOW && a.bits == 16) {
      out.push_back(hex("w16 %02X=%04X", reg, a.value));
    } else if (!a.write && offset == GUS_DATA_LOW && a.bits == 16) {
      out.push_back(hex("r16 %02X=%04X", reg, a.value));
    } else {
      out.push_back(hex(a.write ? "out %03X=%X" : "in %03X", a.port, a.value));
    }
  }
  return out;
}

// The high / low register pair of a card address.
std::vector<std::string> address(unsigned high_reg, std::uint32_t a) {
  return {hex("w16 %02X=%04X", high_reg, (a >> 7) & 0x1FFF), hex("w16 %02X=%04X", high_reg + 1, (a & 0x7F) << 9)};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class CardTest : public MusicTest {
 protected:
  static constexpr std::uint16_t BASE = 0x220;

  // Plays `m` on a card at BASE with the port log of every interrupt kept apart.
  void play(const ModuleSpec& m, int interrupts) {
    load(m, BASE);
    ASSERT_TRUE(gus_present());
    music_start();
    per_interrupt.assign(1, {});
    machine->on_port_access = [this](std::uint16_t port, std::uint32_t value, int bits, bool write) {
      per_interrupt.back().push_back({port, value, bits, write});
    };
    machine->after_timer_interrupt = [this] { per_interrupt.emplace_back(); };
    while (static_cast<int>(per_interrupt.size()) <= interrupts) run_ms(1);
  }
  // What interrupt n (counted from 1 after music_start) did to the card.
  std::vector<std::string> card_ops(int n) {
    std::vector<Access> card;
    for (const Access& a : per_interrupt[static_cast<std::size_t>(n - 1)])
      if (a.port >= BASE && a.port < BASE + 0x110) card.push_back(a);
    return decode(card, BASE);
  }

  std::vector<std::vector<Access>> per_interrupt;
};

TEST_F(CardTest, ProbeTriesTheBasesInTurn) {
  struct Case {
    std::uint16_t card;
    std::vector<unsigned> tried;
    std::uint16_t missing;
  } cases[] = {{0x220, {0x210, 0x220}, 0},
               {0x240, {0x210, 0x220, 0x230, 0x240}, 0},
               {0x260, {0x210, 0x220, 0x230, 0x240, 0x250, 0x260}, 0},
               {0, {0x210, 0x220, 0x230, 0x240, 0x250, 0x260}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    music_reset_data();
    boot(c.card);
    std::vector<unsigned> tried;
    machine->on_port_access = [&](std::uint16_t port, std::uint32_t value, int, bool write) {
      // Each try starts by selecting the reset register.
      const unsigned base = port - 0x103u;
      const bool register_select = base >= 0x210 && base <= 0x260 && (base & 0xF) == 0;
      if (write && register_select && value == REG_RESET && (tried.empty() || tried.back() != base))
        tried.push_back(base);
    };
    gus_probe();
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(music_data.gus_missing, c.missing);
    if (c.card != 0) {
      EXPECT_EQ(music_data.gus_base, c.card);
    }
  }
}

TEST_F(CardTest, SetUpLeavesTwentyActiveVoices) {
  boot(BASE);
  music_init();
  EXPECT_EQ(machine->gf1()->active_voices(), 20);
}

TEST_F(CardTest, ChannelVolumeGoesThroughTheMasterScale) {
  struct Case {
    std::uint16_t scale, volume, index, card;
  } cases[] = {
      {48, 63, 47, 0xD890}, {48, 32, 24, 0xCBC0}, {48, 0, 0, 0x4E20}, {32, 63, 32, 0xD1A0}, {64, 63, 63, 0xDF80}};
  for (const Case& c : cases) {
    music_data.volume_scale = c.scale;
    EXPECT_EQ(scaled_volume(c.volume), c.index) << c.scale << " " << c.volume;
    EXPECT_EQ(volume_table[scaled_volume(c.volume)], c.card);
  }
}

TEST_F(CardTest, VolumeIsSetAtOnceWithinAHighByteElseRamped) {
  struct Case {
    std::uint16_t from, to;
    std::vector<std::string> ops;
  } cases[] = {{40, 41, {"w8 0D=03", "w16 09=D5C0"}},
               {10, 40, {"w8 0D=03", "w8 07=BB", "w8 08=D5", "w8 0D=00"}},
               {40, 10, {"w8 0D=03", "w8 07=BB", "w8 08=D5", "w8 0D=40"}}};
  boot(BASE);
  music_init();
  music_data.channel_count = 4;
  music_data.volume_scale = 64;
  for (const Case& c : cases) {
    std::vector<Access> log;
    machine->on_port_access = [&](std::uint16_t port, std::uint32_t value, int bits, bool write) {
      log.push_back({port, value, bits, write});
    };
    music_data.channel_record[0].sent_volume = c.from;
    music_data.channel_record[0].volume = c.to;
    voice_update_phase();
    const std::vector<std::string> ops = decode(log, BASE);
    const std::vector<std::string> voice0(ops.begin() + 1, ops.begin() + 1 + static_cast<long>(c.ops.size()));
    EXPECT_EQ(voice0, c.ops) << c.from << " to " << c.to;
  }
}

TEST_F(CardTest, RestartFadesOutThenCutsAndRampsUp) {
  ModuleSpec m;
  m.samples = {{.words = 500}};           // 1,000 bytes at card address 0, no loop
  m.set(0, 0, 0, cell(1, 428));           // a new sample: end and loop are written
  m.set(0, 0, 3, cell(0, 0, 0xF, 0x01));  // a row every tick
  m.set(0, 1, 0, cell(1, 428));           // the same sample again: they are not
  play(m, 70);
  const std::vector<std::string> quiet_voices = {"voice 1", "w8 0D=03", "w16 09=4E20", "w16 01=0000",
                                                 "voice 2", "w8 0D=03", "w16 09=4E20", "w16 01=0000",
                                                 "voice 3", "w8 0D=03", "w16 09=4E20", "w16 01=0000"};
  using Ops = std::vector<std::string>;
  // Tick 1 on interrupt 21: the fade on 25 starts from silence (nothing played yet).
  const Ops fade_from_silence = {"voice 0", "w8 0D=03", "w8 07=4E", "w8 08=4E", "w8 0D=40"};
  const Ops first_note = Ops{"voice 0", "w8 00=03", "delay"} + address(0x0A, 0) + Ops{"delay"} + address(0x04, 1000) +
                         address(0x02, 0) +
                         Ops{"w8 00=03", "w8 0D=03", "w8 07=4E", "w8 08=DF", "w8 0D=00", "w16 01=0114"} + quiet_voices +
                         Ops{"voice 0", "w8 00=00", "delay"};
  EXPECT_EQ(card_ops(25), fade_from_silence);
  EXPECT_EQ(card_ops(26), first_note);
  // Tick 2 on 41: the playing note fades from full volume, and restarts with the
  // end and loop registers as they are.
  const Ops fade_from_full = {"voice 0", "w8 0D=03", "w8 07=4E", "w8 08=DF", "w8 0D=40"};
  const Ops same_sample = Ops{"voice 0", "w8 00=03", "delay"} + address(0x0A, 0) +
                          Ops{"delay", "w8 0D=03", "w8 07=4E", "w8 08=DF", "w8 0D=00", "w16 01=0114"} + quiet_voices +
                          Ops{"voice 0", "w8 00=00", "delay"};
  EXPECT_EQ(card_ops(45), fade_from_full);
  EXPECT_EQ(card_ops(46), same_sample);
  // Tick 3 on 61, an empty row: nothing to fade, the volume is set as it stands.
  const Ops steady = Ops{"voice 0", "w8 0D=03", "w16 09=DF80", "w16 01=0114"} + quiet_voices;
  EXPECT_TRUE(card_ops(65).empty());
  EXPECT_EQ(card_ops(66), steady);
}

TEST_F(CardTest, SampleWithoutANoteSwitchesTheVoiceInPlace) {
  struct Case {
    std::uint16_t words;  // of sample 2
    bool capped;          // sample 2 is shorter than where sample 1 stands
  } cases[] = {{50, true}, {5000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    music_reset_data();
    machine.reset();
    ModuleSpec m;
    m.samples = {{.words = 10000, .loop_length = 10000}, {.words = c.words, .volume = 32}};
    m.set(0, 0, 0, cell(1, 428));
    m.set(0, 0, 3, cell(0, 0, 0xF, 0x01));
    m.set(0, 6, 0, cell(2, 0));  // read on tick 7, interrupt 141
    play(m, 146);
    const std::uint32_t second = 20'001;  // 20,000 bytes of sample 1 and its extra byte
    ASSERT_EQ(music_data.sample_info[1].card_address, second);
    const std::vector<std::string> fade = {"voice 0", "w8 0D=03", "w8 07=4E", "w8 08=DF", "w8 0D=40"};
    EXPECT_EQ(card_ops(145), fade);
    const std::vector<std::string> ops = card_ops(146);
    ASSERT_GE(ops.size(), 3u);
    unsigned high = 0, low = 0;
    ASSERT_EQ(std::sscanf(ops[1].c_str(), "r16 8A=%X", &high), 1) << ops[1];
    ASSERT_EQ(std::sscanf(ops[2].c_str(), "r16 8B=%X", &low), 1) << ops[2];
    // About 120 ms of sample 1 at 8,363 bytes a second.
    const unsigned at = (high << 7 | ((low >> 9) & 0x7F)) & 0xFFFF;
    EXPECT_NEAR(at, 1003, 20);
    const unsigned length = 2u * c.words;
    const unsigned offset = c.capped ? length - 1 : at;
    const std::vector<std::string> expected =
        std::vector<std::string>{"voice 0", ops[1], ops[2]} + address(0x0A, second + offset) +
        std::vector<std::string>{"delay"} + address(0x04, second + length) + address(0x02, second) +
        std::vector<std::string>{"w8 00=00", "delay", "w8 0D=03", "w8 07=4E", "w8 08=D1", "w8 0D=00", "w16 01=0114"};
    ASSERT_GE(ops.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + static_cast<long>(expected.size())), expected);
  }
}

TEST_F(CardTest, NoCardMeansNoPortButTheCuesStillCome) {
  ModuleSpec m;
  m.samples = {{.words = 500}};
  m.set(0, 0, 0, cell(1, 428, 0xE, 0xC2));
  m.set(0, 0, 3, cell(0, 0, 0xF, 0x02));
  m.set(0, 8, 1, cell(1, 214, 0xE, 0xC4));
  boot(0);
  music_init();
  EXPECT_EQ(music_data.gus_missing, 1);
  std::vector<unsigned> ports;
  machine->on_port_access = [&](std::uint16_t port, std::uint32_t, int, bool) {
    if (port != 0x20 && port != 0x40 && port != 0x43) ports.push_back(port);
  };
  install_module(m.bytes());
  music_rewind();
  music_load();
  music_start();
  std::vector<int> cues;
  machine->after_timer_interrupt = [&] {
    if (cues.empty() || cues.back() != sync_byte) cues.push_back(sync_byte);
  };
  run_ms(1000);
  music_stop();
  music_free();
  EXPECT_TRUE(ports.empty()) << std::hex << ports.front();
  EXPECT_EQ(cues, (std::vector<int>{0, 2, 4}));
}

}  // namespace
}  // namespace quib::test
