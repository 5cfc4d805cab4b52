// The VGA card: 64 KB of video memory, the 256-colour DAC, the video mode, and the
// input status register whose bit 3 is set during each vertical retrace pulse.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

inline constexpr std::uint16_t VGA_DAC_WRITE_INDEX = 0x3C8;
inline constexpr std::uint16_t VGA_DAC_DATA = 0x3C9;
inline constexpr std::uint16_t VGA_INPUT_STATUS = 0x3DA;
inline constexpr std::uint8_t VGA_STATUS_RETRACE = 0x08;

inline constexpr std::uint8_t VIDEO_MODE_13H = 0x13;
inline constexpr std::uint8_t VIDEO_MODE_TEXT = 0x03;

// Mode 13h scans 800 x 449 dots a frame at 25.175 MHz: 70.086 frames a second.
// The vertical retrace pulse lasts two lines (1600 dots, about 64 microseconds).
inline constexpr std::int64_t VGA_DOT_CLOCK_HZ = 25'175'000;
inline constexpr std::int64_t VGA_DOTS_PER_FRAME = 800 * 449;
inline constexpr std::int64_t VGA_RETRACE_DOTS = 2 * 800;

inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 200;
inline constexpr int SCREEN_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;

// Start of retrace pulse k (k = 0 at power-on) and its end.
inline machine_ns retrace_start(std::int64_t k) { return period_time(k, VGA_DOTS_PER_FRAME, VGA_DOT_CLOCK_HZ); }
inline machine_ns retrace_end(std::int64_t k) {
  return period_time(1, k * VGA_DOTS_PER_FRAME + VGA_RETRACE_DOTS, VGA_DOT_CLOCK_HZ);
}

class Vga {
 public:
  std::array<std::uint8_t, 65536> memory{};
  std::array<std::uint8_t, 768> dac{};  // 6-bit components, red, green, blue per entry
  std::uint8_t mode = VIDEO_MODE_TEXT;

  void set_mode(std::uint8_t new_mode);
  void write_dac_index(std::uint8_t index);
  void write_dac_data(std::uint8_t value);

  static bool in_retrace(machine_ns t);
  // The first time after t at which bit 3 changes.
  static machine_ns next_edge(machine_ns t);
  // The number of retrace pulses that have begun at or before t.
  static std::int64_t retraces_begun(machine_ns t);

  // For a restored card: a mode the program sets, 6-bit DAC components and a DAC
  // position within its 768 components.
  bool is_consistent() const;

  // Its fields one by one, for snapshots: `visit(field, ...)` on `vga`, const or not.
  template <class Self, class Visit>
  static auto fields(Self& vga, Visit&& visit) {
    return visit(vga.memory, vga.dac, vga.mode, vga.dac_position_);
  }

 private:
  int dac_position_ = 0;  // entry * 3 + component
};

}  // namespace pc
