// The pattern sequencer: one call per sequencer tick, from timer_isr.
#pragma once

namespace quib {

// Counts the row's ticks down: the first tick of a row reads it (row_tick), the
// others run the continuing effects (effect_tick).
void sequencer_tick();
void row_tick();
void effect_tick();

}  // namespace quib
