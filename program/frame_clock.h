// The frame loop's time base and key poll.
#pragma once

#include <cstdint>

namespace quib {

inline constexpr std::uint32_t STEP_MS = 14;

// frame_ticks read and cleared in one indivisible step, its low 16 bits divided by
// 14; at least 1, so every frame advances the animation.
std::uint16_t read_elapsed_steps();

// BIOS keyboard service 01h: a keystroke waiting in the BIOS queue ends the show.
void key_poll();

}  // namespace quib
