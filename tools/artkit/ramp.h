// The 48-colour ramp (dark grey -> white -> yellow -> orange -> brown -> black) that the
// program loads into the DAC; the tools use it to pick picture colours and to show
// previews in the colours the viewer will see.
#pragma once

#include <array>
#include <cstdint>

namespace artkit {

inline constexpr int RAMP_COLOURS = 48;

// 6-bit red, green, blue of ramp colour i.
extern const std::array<std::array<std::uint8_t, 3>, RAMP_COLOURS> ramp;

// A 6-bit DAC component as the monitor shows it in 8 bits.
constexpr std::uint8_t dac_to_8bit(std::uint8_t c) { return static_cast<std::uint8_t>((c << 2) | (c >> 4)); }

// The 8-bit colour of a palette index in the palette of scenes 2 to 5, where index i
// shows ramp colour i mod 48 for i < 96 and black above.
std::array<std::uint8_t, 3> scene_colour(int index);

}  // namespace artkit
