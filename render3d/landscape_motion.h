// The landscape's per-frame motion, shared by scenes 4 and 5: angle words advanced by
// whole steps, and the bob height from its phase.
#pragma once

#include <cstdint>

#include "core/tables.h"
#include "core/word16.h"
#include "render3d/rotation.h"

namespace quib {

inline constexpr std::int16_t LAST_ANGLE = 1438;  // the largest angle a lookup may see

// `steps` increments added to an angle word (16-bit, wrapping), then the once-per-frame
// wrap (above 1438: subtract 1438, one entry short of a full turn; intended).
inline std::int16_t advance_angle(std::int16_t angle, int increment, std::uint16_t steps) {
  std::int16_t a = wrap_angle(add16(angle, increment * steps));
  // A deliberate guard: one wrap suffices only while a frame advances an angle by at
  // most 1438 (frames shorter than about 3 seconds, or far less once scene 4 has
  // accelerated its roll). A longer frame keeps wrapping the same way until the
  // angle is back in 0..1438, so no sine lookup can leave the table; it never
  // triggers within that bound.
  while (a > LAST_ANGLE) a = sub16(a, LAST_ANGLE);
  while (a < 0) a = add16(a, LAST_ANGLE);
  return a;
}

// (sin(phase) + 16384) >> 7 with the 16-bit sum shifted logically: 0..255.
inline std::uint16_t bob_height_of(std::int16_t phase) {
  const auto sum = static_cast<std::uint16_t>(sine_table[phase / 2] + 16384);
  return static_cast<std::uint16_t>(sum >> 7);
}

}  // namespace quib
