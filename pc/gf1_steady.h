// A voice's steady frames a block at a time: frames that move forward within the
// loop with the volume standing still, so that each frame's output is the sample
// at its position through fixed gains. The work is split into passes that each
// run without a frame-to-frame chain of decisions: the positions, the samples at
// them, then the gains and the mix.
#pragma once

#include <cstdint>

#include "pc/gf1_voice.h"

namespace pc {

// A position with the remainder of the pitch ratio below it (in 1/denominator of
// a position unit), and the move of one frame in the same terms.
struct Gf1Place {
  std::uint32_t position = 0;
  std::uint32_t rest = 0;
};
struct Gf1Step {
  std::uint32_t units = 0;  // whole position units per frame
  std::uint32_t rest = 0;   // plus this many 1/denominator units, below the denominator
  std::uint32_t denominator = 1;
};

// The positions of `count` frames from `place` on, each moved by `step` from the
// one before, with the remainder carried as the frame-by-frame advance carries
// it; `place` ends where the next frame starts. No end is checked.
void gf1_steady_positions(Gf1Place& place, Gf1Step step, std::uint32_t* positions, int count);
// The same frame by frame, without lanes: the form for short blocks and large
// denominators, and what gf1_steady_positions must equal everywhere.
void gf1_steady_positions_plain(Gf1Place& place, Gf1Step step, std::uint32_t* positions, int count);

// The interpolated 16-bit samples at those positions (Gf1Voice::sample's
// arithmetic). The positions rise, below 2^29, as a steady run's do.
void gf1_interpolate(const std::uint8_t* dram, const std::uint32_t* positions, std::int16_t* samples, int count);

// Adds the samples through one side's gain to that side's mix.
void gf1_mix_side(const std::int16_t* samples, std::int32_t* side, int count, Gf1Gain gain);
// Both sides at once, as gf1_mix_side on each.
void gf1_mix(const std::int16_t* samples, std::int32_t* left, std::int32_t* right, int count, Gf1Gain gain_left,
             Gf1Gain gain_right);

}  // namespace pc
