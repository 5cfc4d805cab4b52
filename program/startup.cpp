#include "program/startup.h"

#include <cstring>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/palette.h"
#include "core/tables.h"
#include "fx2d/zoom.h"
#include "music/music.h"
#include "platform/platform.h"
#include "program/show_state.h"
#include "render3d/meshes.h"
#include "scenes/scenes.h"

namespace quib {

namespace {

constexpr std::uint16_t PROGRAM_PARAGRAPHS = 0x7000;  // 448 KB kept for the program
constexpr std::uint8_t MODE_13H = 0x13;

// The program's data as it is when DOS loads the executable.
void load_initial_data() {
  clear_program_state();
  main_data = MainData{};
  reset_frame_buffers();
  store_table_parts();
  music_reset_data();
  saved_keyboard_vector = nullptr;
}

}  // namespace

void program_entry() {
  load_initial_data();

  pc::dos_resize_memory(PROGRAM_PARAGRAPHS);                // 1: the rest is for the player's blocks
  saved_keyboard_vector = pc::get_vector(KEYBOARD_VECTOR);  // 2: from here on Esc ends the show
  pc::set_vector(KEYBOARD_VECTOR, &keyboard_isr);

  music_init();  // 3
  music_rewind();
  music_load();
  music_start();

  std::memset(back_buffer, 0, BUFFER_BYTES);  // 4
  std::memset(work_buffer, 0, BUFFER_BYTES);
  pc::bios_set_video_mode(MODE_13H);  // 5: any message of the player above came out in text mode
  cut_texture(36, 96);                // 6: from the picture as stored

  std::memcpy(back_buffer, picture, FRAME_BYTES);  // 7: the zoom reads the copy
  build_zoom_tables(-95);
  zoom_picture();

  complete_wave_table();     // 8
  build_startup_palette();   // 9
  build_reciprocal_table();  // 10
  build_times_six_table();
  complete_sine_table();
  build_meshes();  // 11

  std::memset(back_buffer, 0, BUFFER_BYTES);  // 12: scene 1 starts from black buffers
  std::memset(work_buffer, 0, BUFFER_BYTES);
  std::memset(module_segment, 0, BUFFER_BYTES);

  frame_ticks = 0;  // 13
  main_data.flash_level = 0;
  // A resumed run goes on from a saved frame boundary instead (show_state.h).
  const int resumed_scene = take_resume();
  run_scenes(resumed_scene == 0 ? 1 : resumed_scene, resumed_scene != 0);
  shutdown();
}

}  // namespace quib
