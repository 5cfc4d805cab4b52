#include "core/tables.h"

namespace quib {

std::int16_t sine_table[SINE_ENTRIES];
std::uint8_t wave_table[WAVE_ENTRIES];
std::uint32_t reciprocal_table[RECIPROCAL_MAX + 1];
std::uint16_t times_six_table[TIMES_SIX_ENTRIES];

namespace {
#include "core/stored_tables.inc"
}

void store_table_parts() {
  for (int k = 0; k < SINE_ENTRIES; ++k) sine_table[k] = k < 180 ? STORED_SINE[k] : 0;
  for (int k = 0; k < WAVE_ENTRIES; ++k) wave_table[k] = k < 64 ? STORED_WAVE[k] : 0;
}

void complete_wave_table() {
  for (int k = 0; k < 64; ++k) wave_table[127 - k] = wave_table[k];
  for (int k = 0; k < 128; ++k) wave_table[128 + k] = static_cast<std::uint8_t>(255 - wave_table[k]);
  for (int k = 0; k < 256; ++k) wave_table[256 + k] = wave_table[512 + k] = wave_table[k];
}

void build_reciprocal_table() {
  reciprocal_table[0] = 0;  // a length of 0 has no entry; never read
  for (std::uint32_t k = 1; k <= RECIPROCAL_MAX; ++k) reciprocal_table[k] = 65536u / k;
}

void build_times_six_table() {
  for (int k = 0; k < TIMES_SIX_ENTRIES; ++k) times_six_table[k] = static_cast<std::uint16_t>(6 * k);
}

void complete_sine_table() {
  // Mirror the first quarter: entry 180 repeats entry 179, so the second quarter is
  // shifted by one entry against a true sine (intended; the stored data work that way).
  for (int k = 0; k < 180; ++k) sine_table[359 - k] = sine_table[k];
  // The second half is the negated first; computed in increasing k, so entries from
  // 720 on negate entries this loop wrote itself and repeat the first quarter.
  for (int k = 0; k < 540; ++k) sine_table[360 + k] = static_cast<std::int16_t>(-sine_table[k]);
}

}  // namespace quib
