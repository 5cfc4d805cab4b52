// The steady frames' passes against the frame-by-frame arithmetic they replace:
// positions with the remainder carried in lanes, samples from gathered byte pairs,
// the gains applied to a block.
#include "pc/gf1_steady.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/pc/card_fixture.h"

namespace pc::test {
namespace {

// Frame by frame, as the voice advances forward.
std::vector<std::uint32_t> positions_one_by_one(Gf1Place& place, Gf1Step step, int count) {
  std::vector<std::uint32_t> positions;
  for (int i = 0; i < count; ++i) {
    positions.push_back(place.position);
    place.rest += step.rest;
    const std::uint32_t carry = place.rest >= step.denominator ? 1 : 0;
    place.rest -= carry * step.denominator;
    place.position += step.units + carry;
  }
  return positions;
}

// Denominators of both pitch scales and beyond what the lanes take; remainders at
// zero and just below the denominator; runs shorter than the lanes' start, at
// their edges and in between.
TEST(Gf1Steady, PositionsCarryTheRemainderAsFrameByFrame) {
  struct Case {
    Gf1Place place;
    Gf1Step step;
    int count;
  };
  const Case cases[] = {
      {{at_sample(100), 0}, {1024, 0, 1}, 256},                     // chip scale: no remainder
      {{at_sample(100), 0}, {1029, 5'519, 25'725}, 256},            // player scale, FC 0x0800
      {{at_sample(100), 25'724}, {1030, 25'724, 25'725}, 255},      // both just below a carry
      {{at_sample(100, 511), 0}, {0, 25'724, 25'725}, 200},         // below one unit a frame
      {{at_sample(100), 3}, {517, 7, 40}, 15},                      // one short of the lanes
      {{at_sample(100), 3}, {517, 7, 40}, 16},                      // just enough for the lanes
      {{at_sample(100), 3}, {517, 7, 40}, 23},                      // a tail of seven
      {{at_sample(100), 39}, {65'535, 39, 40}, 137},                // many units a frame
      {{0, (1u << 27) - 1}, {3, (1u << 27) - 1, 1u << 27}, 100},    // the largest lane denominator
      {{0, (1u << 27)}, {3, (1u << 27) + 5, (1u << 27) + 9}, 100},  // one by one past it
      {{at_sample(0xFFFFF), 0}, {0, 0, 1}, 64},                     // standing still at the top
      {{at_sample(100), 0}, {1024, 0, 1}, 0},                       // nothing to do
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "denominator " << c.step.denominator << ", count " << c.count);
    Gf1Place lanes = c.place;
    Gf1Place single = c.place;
    std::vector<std::uint32_t> positions(static_cast<std::size_t>(c.count));
    gf1_steady_positions(lanes, c.step, positions.data(), c.count);
    EXPECT_EQ(positions, positions_one_by_one(single, c.step, c.count));
    EXPECT_EQ(lanes.position, single.position);
    EXPECT_EQ(lanes.rest, single.rest);
  }
}

// The lanes against the plain frame-by-frame form beside them on random steps,
// places and block lengths: every lane starts at a different remainder.
TEST(Gf1Steady, LanesAreThePlainPositionsOnRandomSteps) {
  std::mt19937 random(29);
  const auto below = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  for (int k = 0; k < 3000; ++k) {
    Gf1Step step;
    step.denominator = 1 + below(k % 3 == 0 ? 40u : k % 3 == 1 ? 25'725u : 1u << 27);
    step.rest = below(step.denominator);
    step.units = below(4096);
    const Gf1Place start{below(1u << 28), below(step.denominator)};
    const int count = static_cast<int>(below(300));
    Gf1Place lanes = start, plain = start;
    std::vector<std::uint32_t> fast(static_cast<std::size_t>(count)), one_by_one(fast.size());
    gf1_steady_positions(lanes, step, fast.data(), count);
    gf1_steady_positions_plain(plain, step, one_by_one.data(), count);
    ASSERT_EQ(fast, one_by_one) << k;
    ASSERT_EQ(lanes.position, plain.position) << k;
    ASSERT_EQ(lanes.rest, plain.rest) << k;
  }
}

// The extremes of the bytes and of the weight, and the last byte of memory, whose
// next byte is the one at address 0.
TEST(Gf1Steady, SamplesAreTheVoicesInterpolationAlsoAtTheEndOfMemory) {
  std::vector<std::uint8_t> dram(GF1_DRAM_SIZE);
  dram[0] = 0x81;
  dram[0x3000] = 0x80;
  dram[0x2001] = 0x7F;
  dram[0x2002] = 0xFF;
  dram[0xFFFFE] = 0x7F;
  dram[0xFFFFF] = 0x80;
  for (const std::vector<std::uint32_t>& positions : {
           std::vector<std::uint32_t>{at_sample(0x3000), at_sample(0x3000, 1), at_sample(0x3000, 256),
                                      at_sample(0x3000, 511), at_sample(0x2001, 510), at_sample(0x2002, 300)},
           std::vector<std::uint32_t>{at_sample(0xFFFFE, 2), at_sample(0xFFFFE, 511), at_sample(0xFFFFF),
                                      at_sample(0xFFFFF, 255), at_sample(0xFFFFF, 511)},
       }) {
    std::vector<std::int16_t> samples(positions.size());
    gf1_interpolate(dram.data(), positions.data(), samples.data(), static_cast<int>(positions.size()));
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const std::uint32_t address = positions[i] >> GF1_FRACTION_BITS;
      const std::int32_t weight = static_cast<std::int32_t>((positions[i] >> 1) & 0xFF);
      const std::int32_t s0 = static_cast<std::int8_t>(dram[address]);
      const std::int32_t s1 = static_cast<std::int8_t>(dram[(address + 1) & GF1_DRAM_MASK]);
      EXPECT_EQ(samples[i], s0 * (256 - weight) + s1 * weight) << "position " << std::hex << positions[i];
    }
  }
}

// Rising random positions over random memory, in blocks that end below the last
// byte (the pairs read whole) and at it (each pair read byte by byte, the next byte
// of the last one at address 0): each sample the voice's interpolation.
TEST(Gf1Steady, SamplesAreTheInterpolationOnRandomMemory) {
  std::mt19937 random(31);
  std::vector<std::uint8_t> dram(GF1_DRAM_SIZE);
  for (std::uint8_t& b : dram) b = static_cast<std::uint8_t>(random());
  for (const bool to_the_end : {false, true}) {
    std::vector<std::uint32_t> positions(200);
    std::uint32_t p = at_sample(to_the_end ? GF1_DRAM_MASK - 250 : static_cast<std::uint32_t>(random() % 0x80000));
    for (std::uint32_t& position : positions) {
      position = p;
      p += static_cast<std::uint32_t>(random() % 512);  // at most a sample a step
    }
    if (to_the_end) positions.back() = at_sample(GF1_DRAM_MASK, 511);
    std::vector<std::int16_t> samples(positions.size());
    gf1_interpolate(dram.data(), positions.data(), samples.data(), static_cast<int>(positions.size()));
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const std::uint32_t address = positions[i] >> GF1_FRACTION_BITS;
      const std::int32_t weight = static_cast<std::int32_t>((positions[i] >> 1) & 0xFF);
      const std::int32_t s0 = static_cast<std::int8_t>(dram[address]);
      const std::int32_t s1 = static_cast<std::int8_t>(dram[(address + 1) & GF1_DRAM_MASK]);
      ASSERT_EQ(samples[i], s0 * (256 - weight) + s1 * weight) << to_the_end << ", " << i;
    }
  }
}

// Every volume and pan position's gains on the extreme samples, added to what the
// sides hold, one side at a time and both at once; a muted side keeps what it had.
TEST(Gf1Steady, MixAddsEachSampleThroughTheSidesGain) {
  const std::vector<std::int16_t> samples = {-32768, -32767, -256, -1, 0, 1, 255, 32512, -77};
  const int count = static_cast<int>(samples.size());
  for (std::int32_t volume = 0; volume < 0x1000; volume += 0x0FF) {
    for (int pan = 0; pan <= 15; ++pan) {
      SCOPED_TRACE(testing::Message() << "volume " << volume << ", pan " << pan);
      const Gf1Gain gain_left = gf1_gain(volume, pan);
      const Gf1Gain gain_right = gf1_gain(volume, 15 - pan);
      const std::vector<std::int32_t> held = {5, -5, 100'000, -100'000, 0, 1, -1, 7, 3};
      std::vector<std::int32_t> expected_left = held, expected_right = held;
      for (std::size_t i = 0; i < samples.size(); ++i) {
        expected_left[i] += gain_left.apply(samples[i]);
        expected_right[i] += gain_right.apply(samples[i]);
      }
      std::vector<std::int32_t> side = held;
      gf1_mix_side(samples.data(), side.data(), count, gain_left);
      EXPECT_EQ(side, expected_left);
      std::vector<std::int32_t> left = held, right = held;
      gf1_mix(samples.data(), left.data(), right.data(), count, gain_left, gain_right);
      EXPECT_EQ(left, expected_left);
      EXPECT_EQ(right, expected_right);
    }
  }
}

// A voice whose loop ends at the top of memory renders its steady runs there, the
// wrap to address 0 included, as it steps frame by frame.
TEST(Gf1Steady, VoiceAtTheTopOfMemoryRendersAsFrameByFrame) {
  std::vector<std::uint8_t> dram(GF1_DRAM_SIZE);
  for (std::uint32_t a = 0xFFF00; a < GF1_DRAM_SIZE; ++a) dram[a] = static_cast<std::uint8_t>(a * 37);
  dram[0] = 0x90;
  const Gf1PitchRatio pitch{25'856, 25'725};
  const std::uint32_t start = at_sample(0xFFFC0);
  const std::uint32_t end = at_sample(0xFFFFF, 0x1E0);
  Gf1Voice heard, stepped;
  for (Gf1Voice* v : {&heard, &stepped}) {
    v->write(0x02, static_cast<std::uint16_t>(start >> 16), pitch);
    v->write(0x03, static_cast<std::uint16_t>(start), pitch);
    v->write(0x04, static_cast<std::uint16_t>(end >> 16), pitch);
    v->write(0x05, static_cast<std::uint16_t>(end), pitch);
    v->write(0x0A, static_cast<std::uint16_t>(start >> 16), pitch);
    v->write(0x0B, static_cast<std::uint16_t>(start), pitch);
    v->write(0x01, 0x0041, pitch);  // 1/16 sample a frame: many frames on the last byte
    v->write(0x09, 0xF000, pitch);
    v->write(0x0C, 0x0700, pitch);
    v->write(0x0D, 0x0300, pitch);
    v->write(0x00, 0x0800, pitch);  // looping forward
  }
  std::vector<std::int32_t> left(3000), right(3000), left_stepped(3000), right_stepped(3000);
  heard.render(dram.data(), left.data(), right.data(), 3000, pitch.denominator);
  for (std::size_t i = 0; i < 3000; ++i) {
    const std::int32_t sample = stepped.sample(dram.data());
    left_stepped[i] = stepped.left_output(sample);
    right_stepped[i] = stepped.right_output(sample);
    stepped.run_unheard(1, pitch.denominator);
  }
  EXPECT_EQ(left, left_stepped);
  EXPECT_EQ(right, right_stepped);
  EXPECT_EQ(heard.read(0x0A), stepped.read(0x0A));
  EXPECT_EQ(heard.read(0x0B), stepped.read(0x0B));
}

}  // namespace
}  // namespace pc::test
