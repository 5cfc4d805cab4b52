// Voice synthesis: address advance, loops, interpolation, volume, ramps, pan, mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/pc/card_fixture.h"

namespace pc::test {
namespace {

constexpr std::uint32_t SAMPLE_AT = 0x2000;  // away from address 0, where idle voices sit

TEST(Gf1Voice, FrequencyAdvancesFcOver1024SamplesPerFrameIgnoringBitZero) {
  struct Case {
    std::uint16_t frequency;
    std::uint32_t units_per_frame;  // 1/512 sample
  } cases[] = {{0x0400, 512}, {0x0401, 512}, {0x0600, 768}, {0x0001, 0}, {0x0003, 1}, {0xFFFF, 32767}};
  for (const Case& c : cases) {
    Card card;
    card.program(0, {.position = at_sample(100), .frequency = c.frequency, .control = 0x00});
    card.run(10);
    EXPECT_EQ(card.position(), at_sample(100) + 10 * c.units_per_frame) << std::hex << c.frequency;
  }
}

TEST(Gf1Voice, PlayerScaleGives30_30SamplesPerSecondPerUnitAt20Voices) {
  Card card(Gf1::PitchScale::player);
  card.program(0, {.position = 0, .frequency = 1000, .control = 0x00});
  card.run(30'870);  // one second
  EXPECT_EQ(card.position(), at_sample(30'300));
}

TEST(Gf1Voice, LoopKeepsTheOvershootAndNeverDrifts) {
  // Loop 1000..1100 at 1.5 samples a frame: the first pass ends at 1099 + 1.5 =
  // 1100.5 and lands 0.5 past the start; after n frames the loop has advanced
  // 768 n units modulo the 100-sample loop, exactly.
  struct Case {
    std::int64_t frames;
    std::uint32_t position;
  } cases[] = {{66, at_sample(1099)},
               {67, at_sample(1000, 256)},
               {68, at_sample(1002)},
               {999'999, at_sample(1098, 256)},
               {1'000'000, at_sample(1100)},  // on the end is not past it
               {1'000'001, at_sample(1001, 256)}};
  for (const Case& c : cases) {
    Card card;
    card.program(0, {.position = at_sample(1000),
                     .loop_start = at_sample(1000),
                     .end = at_sample(1100),
                     .frequency = 0x0600,
                     .control = 0x08});
    card.run(c.frames);
    EXPECT_EQ(card.position(), c.position) << c.frames;
  }
}

TEST(Gf1Voice, BidirectionalLoopReflectsAtBothEnds) {
  Card card;
  card.program(0, {.position = at_sample(1099),
                   .loop_start = at_sample(1000),
                   .end = at_sample(1100),
                   .frequency = 0x0600,
                   .control = 0x18});
  card.run(1);  // 1100.5 is past the end: 1100 - 0.5, now going down
  EXPECT_EQ(card.position(), at_sample(1099, 256));
  EXPECT_TRUE(card.read8(0x80) & 0x40);
  card.run(66);  // 1099.5 - 66 * 1.5 = 1000.5
  EXPECT_EQ(card.position(), at_sample(1000, 256));
  card.run(1);  // 999 is 1 before the start: 1001, going up again
  EXPECT_EQ(card.position(), at_sample(1001));
  EXPECT_FALSE(card.read8(0x80) & 0x40);
}

TEST(Gf1Voice, OneShotStopsAtTheLastPositionNotPastTheEndAndKeepsSounding) {
  Card card;
  for (std::uint32_t a = 100; a <= 106; ++a) card.poke(SAMPLE_AT + a, static_cast<std::uint8_t>(a));
  card.program(0, {.position = at_sample(SAMPLE_AT + 100),
                   .end = at_sample(SAMPLE_AT + 104),
                   .frequency = 0x0600,
                   .control = 0x00});
  card.run(2);  // 100 -> 101.5 -> 103
  EXPECT_EQ(card.position(), at_sample(SAMPLE_AT + 103));
  EXPECT_EQ(card.read8(0x80) & 0x01, 0);
  card.run(1);  // 104.5 would pass the end
  EXPECT_EQ(card.position(), at_sample(SAMPLE_AT + 103));
  EXPECT_EQ(card.read8(0x80) & 0x01, 0x01);
  card.take();
  const std::int32_t held = (103 * 256 * 511) >> 9;  // byte 103 at full volume
  for (int i = 0; i < 100; ++i) EXPECT_EQ(card.run_one().left, held);
  EXPECT_EQ(card.position(), at_sample(SAMPLE_AT + 103));
}

TEST(Gf1Voice, InterpolatesWithTheTopEightFractionBitsAtEveryPitch) {
  struct Case {
    std::uint32_t fraction;
    std::uint16_t frequency;
    std::int32_t sample;
  } cases[] = {{256, 0x0000, 16256}, {257, 0x0000, 16256}, {256, 0x1800, 16256},
               {0, 0x0000, 0},       {510, 0x3000, 32385}, {2, 0x0000, 127}};
  for (const Case& c : cases) {
    Card card;
    card.poke(SAMPLE_AT, 0);
    card.poke(SAMPLE_AT + 1, 127);
    // A moving voice sounds its start position in the first frame.
    card.program(0, {.position = at_sample(SAMPLE_AT, c.fraction),
                     .frequency = c.frequency,
                     .control = static_cast<std::uint8_t>(c.frequency != 0 ? 0x00 : 0x03)});
    EXPECT_EQ(card.gf1.voice_sample(0), c.sample) << c.fraction;
    EXPECT_EQ(card.run_one().left, (c.sample * 511) >> 9) << c.fraction;
  }
}

TEST(Gf1Voice, GainIsLogVolumeLessThePanOffsetPerSide) {
  struct Case {
    std::int8_t byte;
    std::uint16_t volume;
    std::uint8_t pan;
    std::int32_t left, right;
  } cases[] = {
      {127, 0xFFF0, 0, 32448, 0},      // full scale is 511/512
      {127, 0xF000, 0, 16256, 0},      // mantissa 0: exactly half
      {127, 0xFFF0, 7, 18224, 16224},  // no exact centre
      {127, 0xFFF0, 15, 0, 32448},    {127, 0xFFF0, 14, 2028, 30416}, {127, 0xFFF0, 5, 23304, 11652},
      {-128, 0xFFF0, 0, -32704, 0},   {127, 0x4E20, 0, 14, 0},   // the player's silence: about -67 dB
      {-127, 0x4E20, 0, -15, 0},      {-128, 0x0000, 0, -1, 0},  // volume 0 is not silent (arithmetic shift); pan 15 is
  };
  for (const Case& c : cases) {
    Card card;
    card.poke(SAMPLE_AT, static_cast<std::uint8_t>(c.byte));
    card.poke(SAMPLE_AT + 1, static_cast<std::uint8_t>(c.byte));
    card.program(0, {.position = at_sample(SAMPLE_AT), .volume = c.volume, .pan = c.pan});
    const Card::Frame f = card.run_one();
    EXPECT_EQ(f.left, c.left) << int{c.byte} << " " << std::hex << c.volume << " pan " << int{c.pan};
    EXPECT_EQ(f.right, c.right) << int{c.byte} << " " << std::hex << c.volume << " pan " << int{c.pan};
  }
}

TEST(Gf1Voice, VoicesSumAtUnityAndClipOnceAtTheEnd) {
  struct Case {
    std::int8_t first, second;
    std::int32_t left;
  } cases[] = {
      {127, 127, 32767},
      {-128, -128, -32768},
      {126, -126, 0},
      // Each voice's gain floors on its own: 32448 + (-32449) for +127 against -127.
      {127, -127, -1},
  };
  for (const Case& c : cases) {
    Card card;
    card.poke(SAMPLE_AT, static_cast<std::uint8_t>(c.first));
    card.poke(SAMPLE_AT + 1, static_cast<std::uint8_t>(c.first));
    card.poke(SAMPLE_AT + 2, static_cast<std::uint8_t>(c.second));
    card.poke(SAMPLE_AT + 3, static_cast<std::uint8_t>(c.second));
    card.program(0, {.position = at_sample(SAMPLE_AT)});
    card.program(1, {.position = at_sample(SAMPLE_AT + 2)});
    EXPECT_EQ(card.run_one().left, c.left) << int{c.first} << " " << int{c.second};
  }
}

// The volume ramp of voice 0 after `start` frames of the given setting.
struct Ramp {
  std::uint16_t volume;
  std::uint8_t rate, start, end, control;
};
void start_ramp(Card& card, const Ramp& r) {
  card.program(0, {.volume = r.volume});
  card.write8(0x06, r.rate);
  card.write8(0x07, r.start);
  card.write8(0x08, r.end);
  card.write8(0x0D, r.control);
}

TEST(Gf1Voice, RestartRampTakes35StepsOf63AndStopsOnThe36thFrame) {
  Card card;
  start_ramp(card, {0x4E20, 0x3F, 0x4E, 0xD8, 0x00});
  for (int frame = 1; frame <= 35; ++frame) {
    card.run(1);
    EXPECT_EQ(card.read16(0x89), (1250 + 63 * frame) << 4) << frame;
    EXPECT_EQ(card.read8(0x8D) & 0x01, 0) << frame;
  }
  card.run(1);
  EXPECT_EQ(card.read8(0x8D) & 0x01, 0x01);
  EXPECT_EQ(card.read16(0x89), 0xD7F0);
  card.run(10);
  EXPECT_EQ(card.read16(0x89), 0xD7F0);
}

TEST(Gf1Voice, RampRateHighBitsDivideTheStepRate) {
  Card card;
  start_ramp(card, {0x4E20, 0x7F, 0x4E, 0xF0, 0x00});
  card.run(7);
  EXPECT_EQ(card.read16(0x89), 0x4E20);
  card.run(1);
  EXPECT_EQ(card.read16(0x89), (0x4E2 + 63) << 4);
  card.run(7);
  EXPECT_EQ(card.read16(0x89), (0x4E2 + 63) << 4);
  card.run(1);
  EXPECT_EQ(card.read16(0x89), (0x4E2 + 126) << 4);
}

TEST(Gf1Voice, RampComparesOnlyWithTheBoundItMovesToward) {
  struct Case {
    Ramp ramp;
    int frames;
    std::uint16_t volume;
    bool stopped;
  } cases[] = {
      // The player's fade before a restart: from 0xD890, above the end bound 0xD8,
      // down to the start bound 0x4E in 35 steps, stopping at 0x4EC.
      {{0xD890, 0x3F, 0x4E, 0xD8, 0x40}, 1, 0xD4A0, false},
      {{0xD890, 0x3F, 0x4E, 0xD8, 0x40}, 36, 0x4EC0, true},
      // Beyond the bound it moves toward: stops at its first step, volume kept.
      {{0xE000, 0x3F, 0x4E, 0xD8, 0x00}, 1, 0xE000, true},
      {{0x4000, 0x3F, 0x4E, 0xD8, 0x40}, 1, 0x4000, true},
  };
  for (const Case& c : cases) {
    Card card;
    start_ramp(card, c.ramp);
    card.run(c.frames);
    EXPECT_EQ(card.read16(0x89), c.volume) << std::hex << c.ramp.volume << " " << c.frames;
    EXPECT_EQ((card.read8(0x8D) & 0x01) != 0, c.stopped) << std::hex << c.ramp.volume << " " << c.frames;
  }
}

TEST(Gf1Voice, VolumeWrittenDuringARampReplacesTheValueAndTheRampGoesOn) {
  Card card;
  start_ramp(card, {0x4E20, 0x3F, 0x4E, 0xD8, 0x00});
  card.run(10);
  card.write16(0x09, 0x8000);
  card.run(1);
  EXPECT_EQ(card.read16(0x89), (0x800 + 63) << 4);
}

TEST(Gf1Voice, EndReachedWithInterruptEnabledRaisesTheWaveInterrupt) {
  Card card;
  card.program(3, {.position = at_sample(10), .end = at_sample(11), .frequency = 0x0800, .control = 0x20});
  EXPECT_EQ(card.gf1.read8(0x006, card.now) & 0x20, 0);
  card.run(1);
  EXPECT_EQ(card.gf1.read8(0x006, card.now) & 0x20, 0x20);
  EXPECT_EQ(card.read8(0x8F), 0x40 | 0x20 | 3);  // bit 7 clear: wave interrupt of voice 3
  EXPECT_EQ(card.read8(0x8F), 0xFF);
  EXPECT_EQ(card.gf1.read8(0x006, card.now) & 0x20, 0);
}

// Unheard, the voices move and ramp exactly as heard: a looping voice and a
// ramping one left unheard for a while stand where the heard card has them, and
// sound the same from then on.
TEST(Gf1Voice, UnheardVoicesMoveAsHeardOnesAndComputeNoOutput) {
  Card heard, unheard;
  for (Card* card : {&heard, &unheard}) {
    for (std::uint32_t a = 0; a < 64; ++a) card->poke(a, static_cast<std::uint8_t>(a * 37));
    card->program(0, {.position = at_sample(3),
                      .loop_start = at_sample(8),
                      .end = at_sample(40, 100),
                      .frequency = 0x1234,
                      .control = 0x08});  // forward loop
    card->program(1, {.position = at_sample(2),
                      .end = at_sample(60),
                      .frequency = 0x0800,
                      .volume = 0x4E20,
                      .control = 0x18});  // bidirectional
    card->write8(0x06, 0x3F);
    card->write8(0x07, 0x4E);
    card->write8(0x08, 0xD8);
    card->write8(0x0D, 0x00);
  }
  unheard.gf1.set_unheard(true);
  heard.run(1000);
  unheard.run(1000);
  const std::vector<std::int16_t> silence = unheard.take();
  EXPECT_EQ(silence, std::vector<std::int16_t>(silence.size(), 0));
  heard.take();
  for (int voice : {0, 1}) {
    heard.select(voice);
    unheard.select(voice);
    EXPECT_EQ(heard.position(), unheard.position()) << voice;
    EXPECT_EQ(heard.read16(0x89), unheard.read16(0x89)) << voice;
    EXPECT_EQ(heard.read8(0x80), unheard.read8(0x80)) << voice;
  }
  unheard.gf1.set_unheard(false);
  heard.run(500);
  unheard.run(500);
  EXPECT_EQ(heard.take(), unheard.take());
}

// Rendered in runs of frames (where whole runs go through the fast forward path),
// a voice gives the output and ends in the state of stepping it one frame at a
// time: random samples, loops of every kind with the position near their ends,
// pitches with remainders, ramps running or not, every pan position.
TEST(Gf1Voice, RunsOfFramesGiveTheOutputAndStateOfFrameByFrame) {
  std::vector<std::uint8_t> dram(GF1_DRAM_SIZE);
  std::uint32_t seed = 77;
  const auto next = [&seed](std::uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  for (std::uint8_t& b : dram) b = static_cast<std::uint8_t>(next(256));
  const std::uint8_t controls[] = {0x00, 0x08, 0x18, 0x48, 0x58, 0x28, 0x40};
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const Gf1PitchRatio pitch{1 + next(40), 1 + next(40)};
    const std::uint32_t start = 0x1000 + next(0x8000);
    const std::uint32_t end = start + 1 + next(next(2) ? 50 : 5000);
    const std::uint32_t position = (end - next(20)) << 9 | next(512);
    // Register, value: loop start and end, position, frequency, volume, pan, the
    // ramp's rate and bounds, the ramp (stopped, or running, or rolling over) and
    // the voice control.
    const std::pair<std::uint8_t, std::uint32_t> writes[] = {
        {0x02, start >> 7},
        {0x03, start << 9},
        {0x04, end >> 7},
        {0x05, end << 9},
        {0x0A, position >> 16},
        {0x0B, position},
        {0x01, next(0x4000)},
        {0x09, next(0x10000)},
        {0x0C, next(16) << 8},
        {0x06, next(256) << 8},
        {0x07, next(256) << 8},
        {0x08, next(256) << 8},
        {0x0D, (next(3) == 0 ? 0x00u
                : next(2)    ? 0x03u
                             : 0x07u)
                   << 8},
        {0x00, static_cast<std::uint32_t>(controls[round % 7]) << 8},
    };
    Gf1Voice heard, stepped;
    for (Gf1Voice* v : {&heard, &stepped})
      for (const auto& [reg, value] : writes) v->write(reg, static_cast<std::uint16_t>(value), pitch);

    std::vector<std::int32_t> left(3000), right(3000), left_stepped(3000), right_stepped(3000);
    for (int at = 0; at < 3000;) {
      const int n = std::min(3000 - at, 1 + static_cast<int>(next(next(4) == 0 ? 2000 : 9)));
      heard.render(dram.data(), left.data() + at, right.data() + at, n, pitch.denominator);
      for (int k = 0; k < n; ++k, ++at) {
        const std::int32_t sample = stepped.sample(dram.data());
        left_stepped[static_cast<std::size_t>(at)] = stepped.left_output(sample);
        right_stepped[static_cast<std::size_t>(at)] = stepped.right_output(sample);
        stepped.run_unheard(1, pitch.denominator);
      }
    }
    ASSERT_EQ(left, left_stepped);
    ASSERT_EQ(right, right_stepped);
    for (std::uint8_t reg = 0; reg <= 0x0D; ++reg) ASSERT_EQ(heard.read(reg), stepped.read(reg)) << int{reg};
  }
}

}  // namespace
}  // namespace pc::test
