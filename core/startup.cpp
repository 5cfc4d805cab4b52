#include "core/startup.h"

#include <cstring>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/palette.h"
#include "core/tables.h"
#include "fx2d/zoom.h"
#include "music/music.h"
#include "render3d/meshes.h"
#include "scenes/scenes.h"

namespace quib {

pc::interrupt_handler saved_keyboard_vector = nullptr;

namespace {

constexpr std::uint16_t PROGRAM_PARAGRAPHS = 0x7000;  // 448 KB kept for the program
constexpr std::uint8_t KEYBOARD_VECTOR = 9;
constexpr std::uint16_t PIC_COMMAND = 0x20;
constexpr std::uint8_t END_OF_INTERRUPT = 0x20;
constexpr std::uint16_t KEYBOARD_DATA = 0x60;
constexpr std::uint8_t SCAN_ESC_MAKE = 1;
constexpr std::uint8_t MODE_13H = 0x13;
constexpr std::uint8_t MODE_TEXT = 0x03;

// The program's data as it is when DOS loads the executable.
void load_initial_data() {
  main_data = MainData{};
  reset_frame_buffers();
  store_table_parts();
  music_reset_data();
  saved_keyboard_vector = nullptr;
}

}  // namespace

void program_entry() {
  load_initial_data();

  pc::dos_resize_memory(PROGRAM_PARAGRAPHS);  // 1: the rest is for the player's blocks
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

  complete_wave_table();      // 8
  build_startup_palette();    // 9
  build_reciprocal_table();   // 10
  build_times_six_table();
  complete_sine_table();
  build_meshes();             // 11

  std::memset(back_buffer, 0, BUFFER_BYTES);  // 12: scene 1 starts from black buffers
  std::memset(work_buffer, 0, BUFFER_BYTES);
  std::memset(module_segment, 0, BUFFER_BYTES);

  frame_ticks = 0;  // 13
  main_data.flash_level = 0;
  run_scenes();
  shutdown();
}

void keyboard_isr() {
  pc::out8(PIC_COMMAND, END_OF_INTERRUPT);  // acknowledge first: shutdown may never return here
  const std::uint8_t code = pc::in8(KEYBOARD_DATA);
  // Esc leaves the interrupt frame behind; interrupts stay off until the player's
  // stop turns them on. Every other code, releases and prefixes included, is dropped.
  if (code == SCAN_ESC_MAKE) shutdown();
}

void shutdown() {
  music_stop();
  music_free();
  pc::bios_set_video_mode(MODE_TEXT);
  pc::set_vector(KEYBOARD_VECTOR, saved_keyboard_vector);
  pc::dos_print(end_message);
  pc::dos_terminate(0);  // the program chooses no return code; 0 it is
}

}  // namespace quib
