/*
 * Turns bytes written to the timer's ports into a 16-bit divisor and works out interrupt times
 * from the restart moment, the divisor and the number already delivered.
 */
#include "pc/pit.h"

namespace pc {

void Pit::write_command(std::uint8_t value) {
  // Channel 0 with low-then-high access (0x30 set): the next two data writes are the divisor.
  if ((value & 0xC0) == 0 && (value & 0x30) == 0x30) expect_high_ = false;
}

void Pit::write_channel0(std::uint8_t value, machine_ns now) {
  if (!expect_high_) {
    low_byte_ = value;
    expect_high_ = true;
    return;
  }
  expect_high_ = false;
  // Low byte 0x34 then high byte 0x12 gives 0x1234, and counting restarts at now.
  reprogram(static_cast<std::uint16_t>(value << 8 | low_byte_), now);
}

void Pit::reprogram(std::uint16_t value, machine_ns now) {
  divisor_ = value == 0 ? 65536u : value;  // 0 stands for 65,536
  origin_ = now;
  count_ = 0;
}

machine_ns Pit::next_due() const { return origin_ + period_time(count_ + 1, divisor_, PIT_INPUT_HZ); }

bool Pit::is_consistent(machine_ns now) const {
  if (divisor_ < 1 || divisor_ > 65536 || origin_ < 0 || origin_ > now || count_ < 0) return false;
  // One delivery beyond the periods begun is still accepted.
  if (count_ > periods_begun(now - origin_, divisor_, PIT_INPUT_HZ) + 1) return false;
  return next_due() >= now - NS_PER_SECOND;
}

}  // namespace pc
