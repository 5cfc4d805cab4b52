#include "pc/gf1_voice.h"

#include <array>

#include "pc/gf1_steady.h"

namespace pc {

namespace {

// How far the chip lowers the 12-bit volume of one side for pan positions 0..14,
// in the log domain (256 is one halving of the amplitude). The uneven 144 at
// position 5 is the chip's own table (intended). Position 15 silences the side.
constexpr std::array<std::int32_t, 15> PAN_OFFSETS = {0,   32,  64,  96,  128, 144, 192, 224,
                                                      256, 336, 400, 480, 608, 736, 1024};
constexpr int PAN_MUTE = 15;

// The ramp divider's longest period: one step every 8^3 frames.
constexpr std::uint32_t MAX_RAMP_PERIOD = 512;

constexpr std::uint8_t high_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

}  // namespace

Gf1Gain gf1_gain(std::int32_t volume, int side_position) {
  if (side_position >= PAN_MUTE) return Gf1Gain{0, 0};
  std::int32_t v = volume - PAN_OFFSETS[static_cast<std::size_t>(side_position)];
  if (v < 0) v = 0;
  return Gf1Gain{256 + (v & 0xFF), 24 - (v >> 8)};
}

void Gf1Voice::reset() { *this = Gf1Voice(); }

void Gf1Voice::update_gains() {
  // The left side uses the pan position, the right side its mirror.
  gain_left_ = gf1_gain(volume_, pan_);
  gain_right_ = gf1_gain(volume_, PAN_MUTE - pan_);
}

void Gf1Voice::update_step(Gf1PitchRatio pitch) {
  // Bits 15..1 of the frequency are the increment in 1/512 sample (FC / 1024
  // samples per frame); bit 0 is ignored by the chip.
  const std::uint32_t units = static_cast<std::uint32_t>(frequency_ >> 1) * pitch.numerator;
  step_ = units / pitch.denominator;
  step_rest_ = units % pitch.denominator;
}

void Gf1Voice::write(std::uint8_t reg, std::uint16_t value, Gf1PitchRatio pitch) {
  // Writing the high or the low half of a position keeps the other half. A written
  // position drops the model's sub-unit remainder: the chip has none.
  switch (reg) {
    case 0x00: control_ = high_byte(value); break;
    case 0x01:
      frequency_ = value;
      update_step(pitch);
      break;
    case 0x02: loop_start_ = (static_cast<std::uint32_t>(value & 0x1FFF) << 16) | (loop_start_ & 0xFFFF); break;
    case 0x03: loop_start_ = (loop_start_ & 0x1FFF0000u) | (value & 0xFFE0u); break;
    case 0x04: loop_end_ = (static_cast<std::uint32_t>(value & 0x1FFF) << 16) | (loop_end_ & 0xFFFF); break;
    case 0x05: loop_end_ = (loop_end_ & 0x1FFF0000u) | (value & 0xFFE0u); break;
    case 0x06: ramp_rate_ = high_byte(value); break;
    case 0x07: ramp_start_ = high_byte(value); break;
    case 0x08: ramp_end_ = high_byte(value); break;
    case 0x09:
      // Replaces the value; a running ramp goes on from here.
      volume_ = value >> 4;
      update_gains();
      break;
    case 0x0A:
      position_ = (static_cast<std::uint32_t>(value & 0x1FFF) << 16) | (position_ & 0xFFFF);
      position_rest_ = 0;
      break;
    case 0x0B:
      position_ = (position_ & 0x1FFF0000u) | value;
      position_rest_ = 0;
      break;
    case 0x0C:
      pan_ = high_byte(value) & 0x0F;
      update_gains();
      break;
    case 0x0D:
      ramp_control_ = high_byte(value);
      ramp_clock_ = 0;  // the rate divider counts from the start of the ramp
      break;
    default: break;
  }
}

bool Gf1Voice::is_consistent(Gf1PitchRatio pitch) const {
  const auto on_chip = [](std::uint32_t position) { return position <= GF1_POSITION_MASK; };
  // Loop bounds keep 4 of the 9 fraction bits (registers 0x03 and 0x05 drop the rest).
  const auto loop_bound = [&](std::uint32_t bound) { return on_chip(bound) && (bound & 0x1F) == 0; };
  if (!on_chip(position_) || !loop_bound(loop_start_) || !loop_bound(loop_end_)) return false;
  if (volume_ < 0 || volume_ > 0xFFF || pan_ > 0x0F || position_rest_ >= pitch.denominator) return false;
  if (ramp_clock_ >= MAX_RAMP_PERIOD) return false;  // a rate written mid-ramp may leave it above its period
  Gf1Voice derived = *this;
  derived.update_step(pitch);
  derived.update_gains();
  return derived.step_ == step_ && derived.step_rest_ == step_rest_ &&
         derived.gain_left_.multiplier == gain_left_.multiplier && derived.gain_left_.shift == gain_left_.shift &&
         derived.gain_right_.multiplier == gain_right_.multiplier && derived.gain_right_.shift == gain_right_.shift;
}

std::uint16_t Gf1Voice::read(std::uint8_t reg) const {
  auto in_high_byte = [](std::uint8_t v) { return static_cast<std::uint16_t>(v << 8); };
  switch (reg) {
    case 0x00: return in_high_byte(control_);
    case 0x01: return frequency_;
    case 0x02: return static_cast<std::uint16_t>(loop_start_ >> 16);
    case 0x03: return static_cast<std::uint16_t>(loop_start_);
    case 0x04: return static_cast<std::uint16_t>(loop_end_ >> 16);
    case 0x05: return static_cast<std::uint16_t>(loop_end_);
    case 0x06: return in_high_byte(ramp_rate_);
    case 0x07: return in_high_byte(ramp_start_);
    case 0x08: return in_high_byte(ramp_end_);
    case 0x09: return static_cast<std::uint16_t>(volume_ << 4);
    case 0x0A: return static_cast<std::uint16_t>(position_ >> 16);
    case 0x0B: return static_cast<std::uint16_t>(position_);
    case 0x0C: return in_high_byte(pan_);
    case 0x0D: return in_high_byte(ramp_control_);
    default: return 0;
  }
}

std::int32_t Gf1Voice::sample(const std::uint8_t* dram) const {
  // Linear interpolation between the byte at the position and the next one, with
  // the top 8 bits of the 9-bit fraction as the weight, at every pitch. Each byte
  // scaled to 16 bits is s << 8, so s0 * (256 - f) + s1 * f is the exact result.
  // The player only uses 8-bit data; the chip's 16-bit sample addressing
  // (GF1_DATA_16) is not modelled and such a voice is read as 8-bit.
  // The mask only matters to a position no register write can make: 29 bits
  // address the card's memory exactly.
  const std::uint32_t address = position_ >> GF1_FRACTION_BITS;
  const std::int32_t weight = static_cast<std::int32_t>((position_ >> 1) & 0xFF);
  const std::int32_t s0 = static_cast<std::int8_t>(dram[address & GF1_DRAM_MASK]);
  const std::int32_t s1 = static_cast<std::int8_t>(dram[(address + 1) & GF1_DRAM_MASK]);
  return s0 * (256 - weight) + s1 * weight;
}

void Gf1Voice::render(const std::uint8_t* dram, std::int32_t* left, std::int32_t* right, int count,
                      std::uint32_t pitch_denominator) {
  int i = 0;
  while (i < count) {
    const int steady = steady_frames(count - i);
    if (steady > 0) {
      render_steady(dram, left + i, right + i, steady, pitch_denominator);
      i += steady;
      continue;
    }
    // The frame's output comes from the state the frame starts with; the position
    // and the volume then move on for the next frame.
    const std::int32_t s = sample(dram);
    left[i] += gain_left_.apply(s);
    right[i] += gain_right_.apply(s);
    advance_frame(pitch_denominator);
    ++i;
  }
}

int Gf1Voice::steady_frames(int most) const {
  if (!moving() || ramping() || (control_ & GF1_DECREASING) != 0 || position_ > loop_end_) return 0;
  // Each frame moves the position by step_ or step_ + 1 units, so this many frames
  // stay at or below the loop end.
  const std::uint32_t frames = (loop_end_ - position_) / (step_ + 1);
  return frames < static_cast<std::uint32_t>(most) ? static_cast<int>(frames) : most;
}

void Gf1Voice::render_steady(const std::uint8_t* dram, std::int32_t* left, std::int32_t* right, int count,
                             std::uint32_t pitch_denominator) {
  // What render and advance_position do for frames that move forward within the
  // loop, with the gains fixed: no end is passed, so only the remainder's carry is
  // left to decide (the position stays below 2^29, so the mask changes nothing).
  Gf1Place place{position_, position_rest_};
  const Gf1Step step{step_, step_rest_, pitch_denominator};
  std::uint32_t positions[STEADY_BLOCK_FRAMES];
  std::int16_t samples[STEADY_BLOCK_FRAMES];
  for (int at = 0; at < count; at += STEADY_BLOCK_FRAMES) {
    const int n = count - at < STEADY_BLOCK_FRAMES ? count - at : STEADY_BLOCK_FRAMES;
    gf1_steady_positions(place, step, positions, n);
    gf1_interpolate(dram, positions, samples, n);
    gf1_mix(samples, left + at, right + at, n, gain_left_, gain_right_);
  }
  position_ = place.position;
  position_rest_ = place.rest;
}

void Gf1Voice::run_unheard(int count, std::uint32_t pitch_denominator) {
  for (int i = 0; i < count; ++i) advance_frame(pitch_denominator);
}

void Gf1Voice::advance_frame(std::uint32_t pitch_denominator) {
  if (moving()) advance_position(pitch_denominator);
  if (ramping()) {
    // Rate bits 7..6 (R): the increment is added once every 8^R frames.
    const std::uint32_t period = 1u << (3 * (ramp_rate_ >> 6));
    if (++ramp_clock_ >= period) {
      ramp_clock_ = 0;
      step_ramp();
    }
  }
}

void Gf1Voice::advance_position(std::uint32_t pitch_denominator) {
  if ((control_ & GF1_DECREASING) == 0) {
    std::uint32_t rest = position_rest_ + step_rest_;
    std::uint32_t carry = 0;
    if (rest >= pitch_denominator) {
      rest -= pitch_denominator;
      carry = 1;
    }
    const std::uint32_t next = (position_ + step_ + carry) & GF1_POSITION_MASK;
    if (next > loop_end_) {
      pass_end(next, rest, pitch_denominator);
    } else {
      position_ = next;
      position_rest_ = rest;
    }
  } else {
    std::uint32_t rest = position_rest_;
    std::uint32_t borrow = 0;
    if (rest < step_rest_) {
      rest += pitch_denominator;
      borrow = 1;
    }
    rest -= step_rest_;
    const std::uint32_t next = (position_ - step_ - borrow) & GF1_POSITION_MASK;
    if (next < loop_start_) {
      pass_start(next, rest, pitch_denominator);
    } else {
      position_ = next;
      position_rest_ = rest;
    }
  }
}

// Forward past the end. The overshoot (next - end, fraction and remainder
// included) is kept: one subtraction, no modulo, so a loop never drifts.
void Gf1Voice::pass_end(std::uint32_t next, std::uint32_t rest, std::uint32_t pitch_denominator) {
  if (control_ & GF1_IRQ_ENABLE) control_ |= GF1_IRQ_PENDING;
  if (control_ & GF1_LOOP) {
    if (control_ & GF1_BIDIRECTIONAL) {
      // end - (next - end), with the remainder reflected too; turn round.
      position_ = (2 * loop_end_ - next - (rest != 0 ? 1u : 0u)) & GF1_POSITION_MASK;
      position_rest_ = rest != 0 ? pitch_denominator - rest : 0;
      control_ |= GF1_DECREASING;
    } else {
      position_ = (loop_start_ + (next - loop_end_)) & GF1_POSITION_MASK;
      position_rest_ = rest;
    }
  } else if (ramp_control_ & GF1_ROLLOVER) {
    // Rollover: the end only raises the interrupt; the voice plays on.
    position_ = next;
    position_rest_ = rest;
  } else {
    // One-shot: stop, keeping the last position not past the end. The voice goes
    // on sounding the sample there at its volume (intended: cutting it would click).
    control_ |= GF1_STOPPED;
  }
}

// Backward past the loop start: the mirror of pass_end.
void Gf1Voice::pass_start(std::uint32_t next, std::uint32_t rest, std::uint32_t pitch_denominator) {
  if (control_ & GF1_IRQ_ENABLE) control_ |= GF1_IRQ_PENDING;
  if (control_ & GF1_LOOP) {
    if (control_ & GF1_BIDIRECTIONAL) {
      // start + (start - next); turn round.
      position_ = (2 * loop_start_ - next - (rest != 0 ? 1u : 0u)) & GF1_POSITION_MASK;
      position_rest_ = rest != 0 ? pitch_denominator - rest : 0;
      control_ &= static_cast<std::uint8_t>(~GF1_DECREASING);
    } else {
      // end - (start - next)
      position_ = (loop_end_ - (loop_start_ - next)) & GF1_POSITION_MASK;
      position_rest_ = rest;
    }
  } else if (ramp_control_ & GF1_ROLLOVER) {
    position_ = next;
    position_rest_ = rest;
  } else {
    control_ |= GF1_STOPPED;
  }
}

void Gf1Voice::step_ramp() {
  // The 8-bit bounds are the top of a 12-bit volume: bound << 4. The ramp moves
  // toward the end bound (increasing) or the start bound (decreasing) and compares
  // only against that one: a ramp that starts beyond it stops at its first step
  // and leaves the volume as it was.
  const std::int32_t increment = ramp_rate_ & 0x3F;
  const std::int32_t low = ramp_start_ << 4;
  const std::int32_t high = ramp_end_ << 4;
  const bool decreasing = (ramp_control_ & GF1_DECREASING) != 0;
  const std::int32_t next = decreasing ? volume_ - increment : volume_ + increment;
  const bool passed = decreasing ? next < low : next > high;
  if (!passed) {
    volume_ = next;
    update_gains();
    return;
  }
  if (ramp_control_ & GF1_IRQ_ENABLE) ramp_control_ |= GF1_IRQ_PENDING;
  if (ramp_control_ & GF1_LOOP) {
    // A looping ramp wraps like a looping voice, overshoot kept, within the 12 bits
    // of the register.
    if (ramp_control_ & GF1_BIDIRECTIONAL) {
      volume_ = (decreasing ? 2 * low - next : 2 * high - next) & 0xFFF;
      ramp_control_ ^= GF1_DECREASING;
    } else {
      volume_ = (decreasing ? high - (low - next) : low + (next - high)) & 0xFFF;
    }
    update_gains();
  } else {
    // Stops at the last value within the bounds: 0xD7F, not 0xD80, in the player's
    // restart ramp from 0x4E2 by 63 toward 0xD80.
    ramp_control_ |= GF1_STOPPED;
  }
}

}  // namespace pc
