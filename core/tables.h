// Lookup tables shared by all scenes, completed or computed once at start-up.
#pragma once

#include <cstdint>

namespace quib {

// 2.14 fixed point, half a degree per entry; cosine of entry k is entry k + 180.
inline constexpr int SINE_ENTRIES = 900;
extern std::int16_t sine_table[SINE_ENTRIES];
// A 256-entry wave around 128, written three times so indices up to 767 need no wrap.
inline constexpr int WAVE_ENTRIES = 768;
extern std::uint8_t wave_table[WAVE_ENTRIES];
// reciprocal_table[k] = 65536 / k for k = 1..320; entry 0 is not part of the table.
inline constexpr int RECIPROCAL_MAX = 320;
extern std::uint32_t reciprocal_table[RECIPROCAL_MAX + 1];
// times_six_table[k] = 6 * k: k vertices of three words, in bytes.
inline constexpr int TIMES_SIX_ENTRIES = 1200;
extern std::uint16_t times_six_table[TIMES_SIX_ENTRIES];

void store_table_parts();  // the parts carried in the program's data
// At start-up, in this order.
void complete_wave_table();
void build_reciprocal_table();
void build_times_six_table();
void complete_sine_table();

}  // namespace quib
