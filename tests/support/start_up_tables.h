// The program's data as start-up leaves it, for tests and benchmarks that drive the
// renderers and scenes directly instead of running start-up.
#pragma once

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/tables.h"
#include "music/music.h"

namespace quib {

// The stored table parts completed, as start-up steps 8 and 10 do.
inline void build_start_up_tables() {
  store_table_parts();
  complete_wave_table();
  build_reciprocal_table();
  build_times_six_table();
  complete_sine_table();
}

// main_data and the buffers as at program start, the tables built, no cue pending.
inline void reset_to_start_up() {
  main_data = MainData{};
  reset_frame_buffers();
  build_start_up_tables();
  sync_byte = 0;
  song_order = 0;
  song_row = 0;
  frame_ticks = 0;
}

}  // namespace quib
