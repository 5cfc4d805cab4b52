// The GF1 synthesizer of the Gravis UltraSound, modelled at register level: the
// ports at the card's base, the register file of 32 voices, 1 MB of sample memory,
// and voice synthesis at the chip's own frame rate (617,400 / active voices).
//
// Every access carries the machine time at which it happens; the model renders the
// chip's output frames up to that moment before applying it, so the result does not
// depend on how often or in what chunks the host takes the output.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine_time.h"

namespace pc {

class Gf1 {
 public:
  Gf1();

  // Port offsets from the card's base: 0x000 mix control / delay, 0x006 interrupt
  // status, 0x102 voice select, 0x103 register select, 0x104 data low (16-bit),
  // 0x105 data high, 0x107 DRAM data.
  std::uint8_t read8(std::uint16_t offset, machine_ns now);
  std::uint16_t read16(std::uint16_t offset, machine_ns now);
  void write8(std::uint16_t offset, std::uint8_t value, machine_ns now);
  void write16(std::uint16_t offset, std::uint16_t value, machine_ns now);

  // Renders output frames up to `now`.
  void advance(machine_ns now);
  // Moves the rendered stereo frames (interleaved left, right) to the end of `out`.
  void take_output(std::vector<std::int16_t>& out);
  // The current output frame rate in Hz (it follows the active-voice register).
  double frame_rate() const;
};

}  // namespace pc
