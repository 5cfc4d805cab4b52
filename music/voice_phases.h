// The two card phases of every sequencer tick: they turn the channel records into
// voice register settings, 4 and 5 timer interrupts after the tick.
#pragma once

#include <cstdint>

namespace quib {

// Fades every voice that is about to restart toward silence, during the
// millisecond before voice_update_phase cuts it.
void ramp_down_phase();
// Positions, starts and stops the voices and sends volume and pitch to all of them.
void voice_update_phase();

// Index into volume_table of a channel volume 0..63 after the master attenuation.
std::uint16_t scaled_volume(std::uint16_t volume);

}  // namespace quib
