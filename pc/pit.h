// The 8253/8254 interval timer, channel 0 (IRQ 0). Only what the program and DOS
// use: mode 3 with a 16-bit divisor written low byte, then high byte, to port 0x40.
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

inline constexpr std::uint16_t PIT_CHANNEL0 = 0x40;
inline constexpr std::uint16_t PIT_COMMAND = 0x43;

class Pit {
 public:
  // DOS leaves the timer at divisor 0 (65,536): about 18.2 interrupts a second.
  explicit Pit(machine_ns now = 0) { reprogram(0, now); }

  void write_command(std::uint8_t value);
  void write_channel0(std::uint8_t value, machine_ns now);

  std::uint32_t divisor() const { return divisor_; }
  // The time of the next interrupt after the ones already delivered.
  machine_ns next_due() const;
  void delivered() { ++count_; }

  // For a restored timer: a divisor the chip can count (1..65,536), counting begun
  // by machine time `now`, and the interrupts delivered up to about `now` (at most
  // a second behind, which the machine then delivers at once).
  bool is_consistent(machine_ns now) const;

  // Its fields one by one, for snapshots: `visit(field, ...)` on `pit`, const or not.
  template <class Self, class Visit>
  static auto fields(Self& pit, Visit&& visit) {
    return visit(pit.divisor_, pit.origin_, pit.count_, pit.expect_high_, pit.low_byte_);
  }

 private:
  void reprogram(std::uint16_t value, machine_ns now);

  std::uint32_t divisor_ = 65536;
  machine_ns origin_ = 0;   // when counting started with this divisor
  std::int64_t count_ = 0;  // interrupts delivered since origin_
  bool expect_high_ = false;
  std::uint8_t low_byte_ = 0;
};

}  // namespace pc
