// A GF1 driven through its ports the way the player drives it, with machine time
// counted in the chip's own frames.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/gf1.h"
#include "pc/machine_time.h"

namespace pc::test {

// A position in 1/512 sample, from whole samples and a 9-bit fraction.
constexpr std::uint32_t at_sample(std::uint32_t sample, std::uint32_t fraction = 0) { return sample << 9 | fraction; }

class Card {
 public:
  // Out of reset with the converter on, `voices` active, output on; all at time 0.
  explicit Card(Gf1::PitchScale scale = Gf1::PitchScale::chip, int voices = 20) : gf1(scale), voices_(voices) {
    write8(0x4C, 0);
    write8(0x4C, 7);
    write8(0x0E, static_cast<std::uint8_t>(0xC0 | (voices - 1)));
    gf1.write8(0x000, 1, now);
  }

  void select(int voice) { gf1.write8(0x102, static_cast<std::uint8_t>(voice), now); }
  void write16(std::uint8_t reg, std::uint16_t value) {
    gf1.write8(0x103, reg, now);
    gf1.write16(0x104, value, now);
  }
  void write8(std::uint8_t reg, std::uint8_t value) {
    gf1.write8(0x103, reg, now);
    gf1.write8(0x105, value, now);
  }
  std::uint16_t read16(std::uint8_t reg) {
    gf1.write8(0x103, reg, now);
    return gf1.read16(0x104, now);
  }
  std::uint8_t read8(std::uint8_t reg) {
    gf1.write8(0x103, reg, now);
    return gf1.read8(0x105, now);
  }

  void poke(std::uint32_t address, std::uint8_t value) {
    write16(0x43, static_cast<std::uint16_t>(address));
    write8(0x44, static_cast<std::uint8_t>(address >> 16));
    gf1.write8(0x107, value, now);
  }
  std::uint8_t peek(std::uint32_t address) {
    write16(0x43, static_cast<std::uint16_t>(address));
    write8(0x44, static_cast<std::uint8_t>(address >> 16));
    return gf1.read8(0x107, now);
  }

  // The address-format pair for the selected voice: high register, then low.
  void write_position(std::uint8_t high_reg, std::uint32_t position) {
    write16(high_reg, static_cast<std::uint16_t>(position >> 16));
    write16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>(position));
  }
  std::uint32_t position() { return static_cast<std::uint32_t>(read16(0x8A)) << 16 | read16(0x8B); }

  // A voice with its registers as given, at full volume on the left unless told.
  struct Voice {
    std::uint32_t position = 0;
    std::uint32_t loop_start = 0;
    std::uint32_t end = at_sample(0xFFFFF);
    std::uint16_t frequency = 0;
    std::uint16_t volume = 0xFFF0;
    std::uint8_t pan = 0;
    std::uint8_t control = 0x03;  // stopped
  };
  void program(int voice, const Voice& v) {
    select(voice);
    write8(0x00, 0x03);
    write8(0x0D, 0x03);
    write_position(0x02, v.loop_start);
    write_position(0x04, v.end);
    write_position(0x0A, v.position);
    write16(0x01, v.frequency);
    write16(0x09, v.volume);
    write8(0x0C, v.pan);
    write8(0x00, v.control);
  }

  // Lets machine time run to the end of `frames` more chip frames.
  void run(std::int64_t frames) {
    frame_ += frames;
    now = frame_time(frame_);
    gf1.advance(now);
  }
  machine_ns frame_time(std::int64_t frame) const { return period_time(frame, voices_, 617'400); }

  std::vector<std::int16_t> take() {
    std::vector<std::int16_t> out;
    gf1.take_output(out);
    return out;
  }
  // One frame's output, left and right.
  struct Frame {
    std::int32_t left, right;
  };
  Frame run_one() {
    run(1);
    const std::vector<std::int16_t> out = take();
    return Frame{out[out.size() - 2], out[out.size() - 1]};
  }

  Gf1 gf1;
  machine_ns now = 0;

 private:
  int voices_;
  std::int64_t frame_ = 0;
};

}  // namespace pc::test
