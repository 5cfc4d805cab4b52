// The player's clock: the 1000 Hz timer interrupt and the tick rate it divides down.
#pragma once

#include <cstdint>

namespace quib {

inline constexpr std::uint16_t START_TICK_RATE = 50;  // ticks a second until the module sets a tempo
inline constexpr std::uint16_t BIOS_EVERY = 55;       // interrupts per call of the previous handler
inline constexpr std::uint16_t IRQ_SINCE_TICK_AT_START = 20;

// The interrupt vector 8 handler installed by music_start.
void timer_isr();

// tick_fraction for `ticks_per_second`: the share of one interrupt in a tick, as a
// 32-bit fraction.
void set_tick_rate(std::uint16_t ticks_per_second);

}  // namespace quib
