// The card's ports and register file, its frame clock, and write timing.
#include "pc/gf1.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/pc/card_fixture.h"

namespace pc::test {
namespace {

// Drives the emulated card through its ports and checks what comes out: sample counts, register
// contents and the frame at which a write is heard. A register access puts the register number in
// port 0x103, then data in 0x104 or 0x105, and time moves when the chip is advanced. Most tests go
// through the Card fixture, which keeps the current time and talks to one selected voice. The
// later tests replay a port log with different buffer sizes, or run the same two voices under
// different listening masks, and demand identical results.
TEST(Gf1, FrameRateFollowsTheActiveVoiceRegister) {
  struct Case {
    // The low five bits plus one give the voice count, and 617,400 divided by that gives the rate:
    // 0xD3 holds 19, so 20 voices and 30,870 frames a second.
    std::uint8_t active;
    // Four seconds turns the fractional rate of 32 voices into a whole count: 4 * 19,293.75 =
    // 77,175.
    std::int64_t frames_in_4_seconds;
    double rate;
  } cases[] = {{0xD3, 4 * 30'870, 30'870.0},
               {0xCD, 4 * 44'100, 44'100.0},
               {0xDF, 77'175, 19'293.75},
               {0xC0, 4 * 44'100, 44'100.0}};  // below 14 voices the chip runs 14
  for (const Case& c : cases) {
    Gf1 gf1;
    gf1.write8(0x103, 0x4C, 0);
    gf1.write8(0x105, 0x07, 0);
    // Must follow the reset write, because clearing register 0x4C puts the voice count back to 14.
    gf1.write8(0x103, 0x0E, 0);
    gf1.write8(0x105, c.active, 0);
    EXPECT_EQ(gf1.frame_rate(), c.rate);
    gf1.advance(4 * NS_PER_SECOND);
    std::vector<std::int16_t> out;
    gf1.take_output(out);
    // Each frame yields a left and a right sample, hence the factor of two.
    EXPECT_EQ(static_cast<std::int64_t>(out.size()), 2 * c.frames_in_4_seconds) << std::hex << int{c.active};
  }
}

TEST(Gf1, PositionHalvesAreSeparateRegistersInTheAddressLayout) {
  Card card;
  card.select(5);
  card.write16(0x0A, 0xFABC);  // bits 12..0 only
  card.write16(0x0B, 0x1234);
  // Reads use the register number plus 0x80. 0xFABC loses its top three bits and comes back as
  // 0x1ABC.
  EXPECT_EQ(card.read16(0x8A), 0x1ABC);
  EXPECT_EQ(card.read16(0x8B), 0x1234);
  card.write16(0x0A, 0x0001);
  EXPECT_EQ(card.read16(0x8B), 0x1234);
  card.write16(0x0B, 0x0000);
  EXPECT_EQ(card.read16(0x8A), 0x0001);
  // Loop bounds keep a 4-bit fraction: low bits 4..0 are dropped.
  card.write16(0x03, 0x123F);
  EXPECT_EQ(card.read16(0x83), 0x1220);
  // The volume keeps 12 bits.
  card.write16(0x09, 0xD89F);
  EXPECT_EQ(card.read16(0x89), 0xD890);
  // Another voice keeps its own registers.
  card.select(6);
  EXPECT_EQ(card.read16(0x8B), 0x0000);
}

TEST(Gf1, ByteWrittenToDataLowIsLatchedUntilTheHighByteArrives) {
  Card card;
  card.select(0);
  card.write16(0x01, 0x0400);
  card.gf1.write8(0x103, 0x01, card.now);
  card.gf1.write8(0x104, 0x34, card.now);
  // The 0x34 is held back, so the voice still has its old frequency. This read also selects
  // register 0x81, which is why 0x01 is selected again before the high byte is sent.
  EXPECT_EQ(card.read16(0x81), 0x0400);
  card.gf1.write8(0x103, 0x01, card.now);
  card.gf1.write8(0x105, 0x12, card.now);
  EXPECT_EQ(card.read16(0x81), 0x1234);
}

TEST(Gf1, MemoryUsesAddressBits16To19) {
  // The player's probe: a card that ignored bits 16..19 would read back 0x55.
  Card card;
  card.poke(0x00000, 0xAA);
  card.poke(0x10000, 0x55);
  EXPECT_EQ(card.peek(0x00000), 0xAA);
  EXPECT_EQ(card.peek(0x10000), 0x55);
  card.poke(0xFFFFF, 0x42);
  EXPECT_EQ(card.peek(0xFFFFF), 0x42);
}

TEST(Gf1, WriteTakesEffectFromTheFirstFrameAfterItsMachineTime) {
  Card card;
  card.poke(0x3000, 100);
  card.poke(0x3001, 100);
  // Both bytes are 100, so interpolation cannot change the level. Volume 0xF000 is a gain of one
  // half, giving 100 * 256 / 2 = 12800, and 0xE000 halves that again to 6400.
  card.program(0, {.position = at_sample(0x3000), .volume = 0xF000});
  card.run(10);
  // Halfway between frames 10 and 11.
  card.now = (card.frame_time(10) + card.frame_time(11)) / 2;
  card.write16(0x09, 0xE000);
  card.run(10);
  const std::vector<std::int16_t> out = card.take();
  ASSERT_EQ(out.size(), 2u * 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(out[2 * i], i < 10 ? 12800 : 6400) << i;
}

TEST(Gf1, HeldInResetTheChipIsSilentAndItsVoicesStandStill) {
  Card card;
  card.poke(0x3000, 100);
  card.program(0, {.position = at_sample(0x3000), .frequency = 0x0400, .control = 0x00});
  card.write8(0x4C, 0x00);  // reset clears the voices (and goes back to 14)...
  // Without this the chip would stay at the 14 voices that reset leaves, and its frames would come
  // at a different rate.
  card.write8(0x0E, 0xD3);
  card.select(0);
  card.write16(0x09, 0xFFF0);  // ...and holds them while registers are written
  card.write_position(0x0A, at_sample(0x3000));
  card.write_position(0x04, at_sample(0x4000));
  card.write16(0x01, 0x0400);
  card.write8(0x00, 0x00);
  card.run(100);
  for (std::int16_t s : card.take()) ASSERT_EQ(s, 0);
  EXPECT_EQ(card.position(), at_sample(0x3000));
  card.write8(0x4C, 0x07);
  const Card::Frame f = card.run_one();
  // A frame sounds the position it starts from and then moves, so the first frame after release
  // gives byte 100 at 511/512 gain, 25550, and leaves the voice one sample further on.
  EXPECT_EQ(f.left, (100 * 256 * 511) >> 9);
  EXPECT_EQ(card.position(), at_sample(0x3001));
}

TEST(Gf1, LineOutputOffOrConverterOffMutesButVoicesRun) {
  struct Case {
    // Each case changes one value of the audible pair 0x01 and 0x07. Reset value 0x01 keeps bit 0
    // set, so the voices are not held and still cover 100 samples in 100 frames.
    std::uint8_t mix, reset;
  } cases[] = {{0x03, 0x07}, {0x01, 0x01}};
  for (const Case& c : cases) {
    Card card;
    card.poke(0x3000, 100);
    card.program(0, {.position = at_sample(0x3000), .frequency = 0x0400, .control = 0x00});
    card.gf1.write8(0x000, c.mix, card.now);
    card.write8(0x4C, c.reset);
    card.run(100);
    for (std::int16_t s : card.take()) ASSERT_EQ(s, 0);
    EXPECT_EQ(card.position(), at_sample(0x3000 + 100));
  }
}

// A log of port writes, replayed with the host taking output every `host_frames`.
struct Write {
  machine_ns time;
  std::uint16_t offset;
  std::uint16_t value;
  // True for a 16-bit port write; otherwise replay narrows the value to its low byte.
  bool word;
};

// Entries must be in time order, since replay never goes back. A tick starts at most 999
// microseconds late and its six voices add 6.6, well inside the 20 ms spacing.
std::vector<Write> player_like_log() {
  std::vector<Write> log;
  machine_ns t = 0;
  // Captures t by reference, so each entry is stamped with the time current when it is logged.
  auto byte = [&](std::uint16_t offset, std::uint16_t value) { log.push_back({t, offset, value, false}); };
  auto reg8 = [&](std::uint8_t reg, std::uint8_t value) {
    byte(0x103, reg);
    byte(0x105, value);
  };
  auto reg16 = [&](std::uint8_t reg, std::uint16_t value) {
    byte(0x103, reg);
    log.push_back({t, 0x104, value, true});
  };
  reg8(0x4C, 0);
  reg8(0x4C, 1);
  reg8(0x0E, 0xD3);
  reg8(0x4C, 7);
  byte(0x000, 1);
  for (std::uint32_t a = 0; a < 4096; ++a) {
    reg16(0x43, static_cast<std::uint16_t>(a));
    reg8(0x44, 0);
    // The sum stays within -120..126, so it fits a signed sample byte; the cast keeps its two's
    // complement bits.
    byte(0x107, static_cast<std::uint8_t>(std::lround(120 * std::sin(a * 0.05) + (a % 7) * 1.0)));
  }
  std::uint32_t seed = 12345;
  auto next = [&]() {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same log on every run.
    seed = seed * 1'103'515'245u + 12'345u;
    return seed >> 16;
  };
  for (int tick = 0; tick < 60; ++tick) {
    t = tick * 20 * NS_PER_MS + static_cast<machine_ns>(next() % 1000) * 1000;
    for (std::uint8_t voice = 0; voice < 6; ++voice) {
      t += 1100;  // about a microsecond per port access
      byte(0x102, voice);
      // Stops the ramp while its rate and bounds change; the second write to 0x0D starts it again,
      // up for 0x00 or down for 0x40.
      reg8(0x0D, 0x03);
      reg8(0x06, static_cast<std::uint8_t>(next() % 2 ? 0x3F : 0x7F));
      reg8(0x07, 0x4E);
      reg8(0x08, static_cast<std::uint8_t>(0x80 + next() % 0x60));
      reg8(0x0D, static_cast<std::uint8_t>(next() % 2 ? 0x00 : 0x40));
      if (next() % 3 == 0) {
        const std::uint32_t start = next() % 2000;
        // Positions count 1/512 samples, split into a high and a low 16-bit half. Start 1000 gives
        // 7 and 104 << 9 = 0xD000, together 0x7D000 = 1000 * 512.
        reg16(0x0A, static_cast<std::uint16_t>(start >> 7));
        reg16(0x0B, static_cast<std::uint16_t>((start & 0x7F) << 9));
        reg16(0x02, 0);
        reg16(0x03, 0);
        reg16(0x04, static_cast<std::uint16_t>(4000 >> 7));
        reg16(0x05, static_cast<std::uint16_t>((4000 & 0x7F) << 9));
      }
      reg16(0x01, static_cast<std::uint16_t>(0x200 + next() % 0x1000));
      reg8(0x0C, static_cast<std::uint8_t>(next() % 16));
      // Comes last, so the voice is set going with its other registers already in place.
      reg8(0x00, static_cast<std::uint8_t>(next() % 4 == 0 ? 0x00 : 0x08 | (next() % 2 ? 0x10 : 0)));
    }
  }
  return log;
}

std::vector<std::int16_t> replay(const std::vector<Write>& log, std::int64_t host_frames, machine_ns end) {
  Gf1 gf1;
  std::vector<std::int16_t> out;
  std::int64_t boundary = host_frames;
  auto host_until = [&](machine_ns t) {
    // Output due at or before t is taken before the write at t. The boundary persists between
    // calls, so drains stay on the same grid of frames, whatever the write times.
    for (machine_ns b = period_time(boundary, 20, 617'400); b <= t; b = period_time(boundary, 20, 617'400)) {
      gf1.advance(b);
      gf1.take_output(out);
      boundary += host_frames;
    }
  };
  for (const Write& w : log) {
    host_until(w.time);
    if (w.word) {
      gf1.write16(w.offset, w.value, w.time);
    } else {
      gf1.write8(w.offset, static_cast<std::uint8_t>(w.value), w.time);
    }
  }
  host_until(end);
  // Collects the frames after the last full host buffer.
  gf1.advance(end);
  gf1.take_output(out);
  return out;
}

TEST(Gf1, OutputDoesNotDependOnTheHostBufferSize) {
  const std::vector<Write> log = player_like_log();
  const machine_ns end = 1'250 * NS_PER_MS;
  const std::vector<std::int16_t> small = replay(log, 64, end);
  const std::vector<std::int16_t> large = replay(log, 4096, end);
  // Comparing the two runs alone would miss frames lost from both, so the length is checked
  // against the clock as well.
  ASSERT_EQ(small.size(), 2u * static_cast<std::size_t>(periods_begun(end, 20, 617'400)));
  EXPECT_EQ(small, large);
  int loud = 0;
  for (std::int16_t s : small) loud += std::abs(s) > 1000;
  EXPECT_GT(loud, 1000);  // the log does make sound
}

// Two voices, one looping with a volume ramp and both raising wave interrupts; run
// for `frames` with only the voices in `heard` summed.
struct HeardRun {
  std::vector<std::int16_t> output;
  std::vector<std::uint16_t> registers;  // both voices' registers 0x80..0x8D, then the interrupt status
};

HeardRun run_two_voices(std::uint32_t heard, std::int64_t frames) {
  Card card;
  // Bytes stay within 0..60, which keeps the sum of two voices far below clipping.
  for (std::uint32_t a = 0; a < 0x400; ++a) card.poke(0x2000 + a, static_cast<std::uint8_t>((a * 7) % 61));
  card.gf1.set_heard_voices(heard);
  card.program(0, {.position = at_sample(0x2000),
                   .loop_start = at_sample(0x2100),
                   .end = at_sample(0x2300),
                   .frequency = 0x0C00,
                   .volume = 0x8000,
                   .pan = 3,
                   .control = 0x28});  // looping, wave interrupt on
  // Goes to voice 0, still selected here, so it must precede the programming of voice 1. The ramp
  // covers 0x800 to 0xE00 in 12-bit volume, about 307 steps, and ends well within the run.
  card.write8(0x06, 0x05);             // ramp up by 5 every frame, from 0x80 to 0xE0
  card.write8(0x07, 0x80);
  card.write8(0x08, 0xE0);
  card.write8(0x0D, 0x20);
  card.program(1, {.position = at_sample(0x2200),
                   .end = at_sample(0x23F0),
                   .frequency = 0x0500,
                   .volume = 0xC000,
                   .pan = 12,
                   .control = 0x20});  // once, wave interrupt on
  card.run(frames);
  HeardRun run{card.take(), {}};
  for (int voice = 0; voice < 2; ++voice) {
    card.select(voice);
    // Stops before register 0x8F, whose read would take away a pending interrupt and change the
    // status read below.
    for (std::uint8_t reg = 0x80; reg <= 0x8D; ++reg) run.registers.push_back(card.read16(reg));
  }
  run.registers.push_back(card.gf1.read8(0x006, card.now));
  return run;
}

TEST(Gf1, AVoiceLeftOutOfTheMixRunsOnAsOneHeardAndTheSolosSumToTheMix) {
  const std::int64_t frames = 3'000;  // past voice 1's end and several of voice 0's loops
  const HeardRun both = run_two_voices(ALL_VOICES_HEARD, frames);
  const HeardRun first = run_two_voices(0b01, frames);
  const HeardRun second = run_two_voices(0b10, frames);
  const HeardRun neither = run_two_voices(0, frames);
  for (const HeardRun* run : {&first, &second, &neither}) EXPECT_EQ(run->registers, both.registers);
  ASSERT_EQ(first.output.size(), both.output.size());
  int differs = 0;
  for (std::size_t i = 0; i < both.output.size(); ++i) {
    // Far from the clip, the mix is the sum of its voices, and nothing is left.
    ASSERT_EQ(first.output[i] + second.output[i], both.output[i]) << i;
    ASSERT_EQ(neither.output[i], 0) << i;
    // Counts samples where each solo differs from the mix, meaning that both voices contribute
    // something there.
    differs += first.output[i] != both.output[i] && second.output[i] != both.output[i];
  }
  EXPECT_GT(differs, 1'000);  // both voices sound
}

TEST(Gf1, VoiceLevelIsItsVolumeAndWhetherItMoves) {
  Card card;
  card.program(4, {.frequency = 0x0400, .volume = 0xABC0, .control = 0x00});
  card.program(5, {.volume = 0xFFF0});  // stopped: no level, whatever its volume
  // The level is the top 12 bits of the volume register. A stopped voice still reports its volume,
  // so a caller must look at playing too.
  EXPECT_EQ(card.gf1.voice_level(4).volume, 0xABC);
  EXPECT_TRUE(card.gf1.voice_level(4).playing);
  EXPECT_EQ(card.gf1.voice_level(5).volume, 0xFFF);
  EXPECT_FALSE(card.gf1.voice_level(5).playing);
}

}  // namespace
}  // namespace pc::test
