#include "pc/gf1_steady.h"

#include <bit>
#include <cstring>

namespace pc {

namespace {

// Frame by frame, the remainder makes each position wait for the carry of the one
// before. Lanes break that chain: of eight lanes, lane j holds frames j, j + 8,
// j + 16 and so on, each moving by eight frames' worth at once. Eight frames move
// by 8 * units + (8 * rest) / denominator whole units and (8 * rest) % denominator
// of a unit, the carry of the sum below the denominator aside, so every lane lands
// exactly where eight single frames would. The lanes are two vectors of four (GCC
// and Clang vector extensions, 128 bits as every SIMD target has them; a target
// without vectors gets plain loops), whose carry chains overlap.
constexpr int LANES = 4;
constexpr int SPAN = 2 * LANES;  // frames per move of all lanes
using Lanes = std::uint32_t __attribute__((vector_size(4 * LANES)));
using SignedLanes = std::int32_t __attribute__((vector_size(4 * LANES)));
// The lanes' remainders (below twice the denominator) compare as signed numbers.
constexpr std::uint32_t LANES_MOST_DENOMINATOR = 1u << 27;

// One frame's move, as Gf1Voice::advance_position makes it forward, without a
// branch: the carries come irregularly.
void advance(Gf1Place& place, Gf1Step step) {
  place.rest += step.rest;
  const std::uint32_t carry = place.rest >= step.denominator ? 1u : 0u;
  place.rest -= step.denominator & (0u - carry);
  place.position += step.units + carry;
}

// The byte at `at` in the low half and the next one in the high half: one 16-bit
// load where the machine stores the low byte first.
std::int16_t byte_pair(const std::uint8_t* at) {
  if constexpr (std::endian::native == std::endian::little) {
    std::int16_t pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
  } else {
    return static_cast<std::int16_t>(at[0] | at[1] << 8);
  }
}

}  // namespace

void gf1_steady_positions_plain(Gf1Place& place, Gf1Step step, std::uint32_t* positions, int count) {
  for (int i = 0; i < count; ++i) {
    positions[i] = place.position;
    advance(place, step);
  }
}

void gf1_steady_positions(Gf1Place& place, Gf1Step step, std::uint32_t* positions, int count) {
  int i = 0;
  if (count >= 2 * SPAN && step.denominator <= LANES_MOST_DENOMINATOR) {
    // The first eight frames one by one give the lanes their start.
    std::uint32_t first_positions[SPAN];
    std::int32_t first_rests[SPAN];
    for (int j = 0; j < SPAN; ++j) {
      first_positions[j] = place.position;
      first_rests[j] = static_cast<std::int32_t>(place.rest);
      advance(place, step);
    }
    Lanes position_low, position_high;  // frames 0..3 and 4..7 of each eight
    SignedLanes rest_low, rest_high;
    std::memcpy(&position_low, first_positions, sizeof position_low);
    std::memcpy(&position_high, first_positions + LANES, sizeof position_high);
    std::memcpy(&rest_low, first_rests, sizeof rest_low);
    std::memcpy(&rest_high, first_rests + LANES, sizeof rest_high);
    const std::uint64_t rests = std::uint64_t{step.rest} * SPAN;
    const std::uint32_t span_units = step.units * SPAN + static_cast<std::uint32_t>(rests / step.denominator);
    const std::int32_t span_rest = static_cast<std::int32_t>(rests % step.denominator);
    const std::int32_t last_rest = static_cast<std::int32_t>(step.denominator) - 1;
    const auto move = [&](Lanes& position, SignedLanes& rest) {
      rest += span_rest;
      const SignedLanes carry = rest > last_rest;  // -1 where the lane carries
      rest -= carry & (last_rest + 1);
      position += span_units - __builtin_convertvector(carry, Lanes);
    };
    for (; i + SPAN <= count; i += SPAN) {
      std::memcpy(positions + i, &position_low, sizeof position_low);
      std::memcpy(positions + i + LANES, &position_high, sizeof position_high);
      move(position_low, rest_low);
      move(position_high, rest_high);
    }
    place = Gf1Place{position_low[0], static_cast<std::uint32_t>(rest_low[0])};
  }
  gf1_steady_positions_plain(place, step, positions + i, count - i);
}

void gf1_interpolate(const std::uint8_t* dram, const std::uint32_t* positions, std::int16_t* samples, int count) {
  if (count <= 0) return;
  // First the two bytes at each position, the one there and the next, as one
  // 16-bit pair (the first in the low byte), held in `samples` for the moment.
  // Only a block that reaches the last byte needs the wrap to address 0.
  if ((positions[count - 1] >> GF1_FRACTION_BITS) == GF1_DRAM_MASK) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t address = positions[i] >> GF1_FRACTION_BITS;
      samples[i] = static_cast<std::int16_t>(dram[address] | dram[(address + 1) & GF1_DRAM_MASK] << 8);
    }
  } else {
    for (int i = 0; i < count; ++i) samples[i] = byte_pair(dram + (positions[i] >> GF1_FRACTION_BITS));
  }
  // Then each pair weighted by the top 8 bits of the position's 9-bit fraction:
  // s0 * (256 - weight) + s1 * weight, which lies within 16 bits.
  for (int i = 0; i < count; ++i) {
    const std::uint16_t pair = static_cast<std::uint16_t>(samples[i]);
    const std::int32_t s0 = static_cast<std::int8_t>(pair & 0xFF);
    const std::int32_t s1 = static_cast<std::int8_t>(pair >> 8);
    const std::int32_t weight = static_cast<std::int32_t>((positions[i] >> 1) & 0xFF);
    samples[i] = static_cast<std::int16_t>(s0 * 256 + (s1 - s0) * weight);
  }
}

void gf1_mix_side(const std::int16_t* samples, std::int32_t* side, int count, Gf1Gain gain) {
  // A muted side (pan position 15) adds exactly nothing.
  if (gain.multiplier == 0) return;
  // The multiplier (256..511) and the samples fit 16 bits: a widening multiply.
  const std::int16_t multiplier = static_cast<std::int16_t>(gain.multiplier);
  const std::int32_t shift = gain.shift;
  for (int i = 0; i < count; ++i) side[i] += (std::int32_t{samples[i]} * multiplier) >> shift;
}

void gf1_mix(const std::int16_t* samples, std::int32_t* left, std::int32_t* right, int count, Gf1Gain gain_left,
             Gf1Gain gain_right) {
  if (gain_left.multiplier == 0 || gain_right.multiplier == 0) {
    gf1_mix_side(samples, left, count, gain_left);
    gf1_mix_side(samples, right, count, gain_right);
    return;
  }
  // Both sides in one pass over the samples.
  const std::int16_t multiplier_left = static_cast<std::int16_t>(gain_left.multiplier);
  const std::int16_t multiplier_right = static_cast<std::int16_t>(gain_right.multiplier);
  const std::int32_t shift_left = gain_left.shift;
  const std::int32_t shift_right = gain_right.shift;
  for (int i = 0; i < count; ++i) {
    left[i] += (std::int32_t{samples[i]} * multiplier_left) >> shift_left;
    right[i] += (std::int32_t{samples[i]} * multiplier_right) >> shift_right;
  }
}

}  // namespace pc
