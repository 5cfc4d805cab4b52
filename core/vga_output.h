// Showing frames: the retrace waits, the palette upload and the full frame copy.
#pragma once

#include <cstdint>

namespace quib {

inline constexpr std::uint16_t DAC_WRITE_INDEX = 0x3C8;
inline constexpr std::uint16_t DAC_DATA = 0x3C9;
inline constexpr std::uint16_t INPUT_STATUS = 0x3DA;
inline constexpr std::uint8_t STATUS_RETRACE = 0x08;

// Returns as soon as a vertical retrace is in progress (at once if one already is).
void wait_retrace_start();
// Waits out a retrace in progress, then returns at the start of the next one.
void wait_next_retrace();

// Index 0, then all 768 bytes (red, green, blue of each entry) to the DAC.
void upload_palette(const std::uint8_t* source);

// The 64000 bytes of a frame to video memory.
void full_frame_copy(const std::uint8_t* source);

}  // namespace quib
