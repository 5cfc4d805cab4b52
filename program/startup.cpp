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

  // Memory back to DOS: the rest is for the player's blocks.
  pc::dos_resize_memory(PROGRAM_PARAGRAPHS);
  // The keyboard handler: from here on Esc ends the show.
  saved_keyboard_vector = pc::get_vector(KEYBOARD_VECTOR);
  pc::set_vector(KEYBOARD_VECTOR, &keyboard_isr);

  // The player.
  music_init();
  music_rewind();
  music_load();
  music_start();

  // The work buffers cleared, then mode 13h: any message of the player above came
  // out in text mode.
  std::memset(back_buffer, 0, BUFFER_BYTES);
  std::memset(work_buffer, 0, BUFFER_BYTES);
  pc::bios_set_video_mode(MODE_13H);
  cut_texture(36, 96);  // the landscape's texture, from the picture as stored

  // The picture zoomed in place; the zoom reads the copy.
  std::memcpy(back_buffer, picture, FRAME_BYTES);
  build_zoom_tables(-95);
  zoom_picture();

  // The tables, the palette and the meshes.
  complete_wave_table();
  build_startup_palette();
  build_reciprocal_table();
  build_times_six_table();
  complete_sine_table();
  build_meshes();

  // Scene 1 starts from black buffers and a clock at zero.
  std::memset(back_buffer, 0, BUFFER_BYTES);
  std::memset(work_buffer, 0, BUFFER_BYTES);
  std::memset(module_segment, 0, BUFFER_BYTES);

  frame_ticks = 0;
  main_data.flash_level = 0;
  // A resumed run goes on from a saved frame boundary instead (show_state.h).
  const int resumed_scene = take_resume();
  run_scenes(resumed_scene == 0 ? 1 : resumed_scene, resumed_scene != 0);
  shutdown();
}

}  // namespace quib
