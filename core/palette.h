// The palettes: the start-up palette (the source of every palette load in scene 1)
// and the 96-colour ramp palette of scenes 2 to 5.
#pragma once

namespace quib {

// dac_buffer: entries 0..9 black, 10..48 ramp colours 5..43, 49..255 black; uploaded at once.
void build_startup_palette();

// Ramp colours 0..95 as DAC entries 0..95 and black above, straight to the DAC.
void load_ramp_palette();

}  // namespace quib
