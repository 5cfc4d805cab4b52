// Placeholder: the chip model replaces this file.
#include "platform/gf1.h"

namespace pc {
Gf1::Gf1() = default;
// Reads give all ones, as unclaimed ports do.
std::uint8_t Gf1::read8(std::uint16_t, machine_ns) { return 0xFF; }
std::uint16_t Gf1::read16(std::uint16_t, machine_ns) { return 0xFFFF; }
void Gf1::write8(std::uint16_t, std::uint8_t, machine_ns) {}
void Gf1::write16(std::uint16_t, std::uint16_t, machine_ns) {}
void Gf1::advance(machine_ns) {}
void Gf1::take_output(std::vector<std::int16_t>&) {}
// By the header's formula, 617,400 / 20 = 30,870 Hz is the rate for 20 active voices.
double Gf1::frame_rate() const { return 30870.0; }
}  // namespace pc
