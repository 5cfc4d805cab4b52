#include "pc/vga.h"

#include <algorithm>

namespace pc {

void Vga::set_mode(std::uint8_t new_mode) {
  mode = new_mode;
  // A mode set clears video memory; in text mode the port shows the terminal instead.
  memory.fill(0);
}

void Vga::write_dac_index(std::uint8_t index) { dac_position_ = index * 3; }

void Vga::write_dac_data(std::uint8_t value) {
  dac[static_cast<std::size_t>(dac_position_)] = value & 0x3F;  // the DAC keeps 6 bits
  dac_position_ = (dac_position_ + 1) % 768;                    // auto-increment, wrapping at 256 entries
}

std::int64_t Vga::retraces_begun(machine_ns t) { return periods_begun(t, VGA_DOTS_PER_FRAME, VGA_DOT_CLOCK_HZ) + 1; }

bool Vga::in_retrace(machine_ns t) {
  const std::int64_t k = retraces_begun(t) - 1;
  return t >= retrace_start(k) && t < retrace_end(k);
}

machine_ns Vga::next_edge(machine_ns t) {
  const std::int64_t k = retraces_begun(t) - 1;
  if (t < retrace_end(k)) return retrace_end(k);
  return retrace_start(k + 1);
}

bool Vga::is_consistent() const {
  const bool known_mode = mode == VIDEO_MODE_TEXT || mode == VIDEO_MODE_13H;
  const bool six_bits = std::all_of(dac.begin(), dac.end(), [](std::uint8_t c) { return c <= 0x3F; });
  return known_mode && six_bits && dac_position_ >= 0 && dac_position_ < static_cast<int>(dac.size());
}

}  // namespace pc
