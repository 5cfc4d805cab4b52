// The main program's variables: one structure, every member with the value it has
// when the program starts. Scenes share them; each hand-over sets only what the next
// scene needs, and everything else carries over from scene to scene.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace quib {

struct MainData {
  // ---- The turning square of scene 1 and the object's angles ----
  std::int16_t quad_vertices[4][3] = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
  std::int16_t object_angle_x = 0;  // angles: even byte offsets into sine_table, 1440 a turn
  std::int16_t object_angle_y = 0;
  std::int16_t object_angle_z = 0;
  std::int16_t centre_x = 160;  // screen position of the model origin
  std::int16_t centre_y = 100;
  std::int16_t quad_x_phase = 0;  // wave phases of the centre, 0..255
  std::int16_t quad_y_phase = 0;
  std::int16_t rotation_matrix[9] = {};  // 2.14 fixed point, row-major

  // ---- The wobble mapping ----
  std::int16_t wobble_col_phase = 0;
  std::int16_t wobble_row_phase = 0;
  std::int16_t wobble_scale = 118;         // source step per screen pixel in 1/128 pixel
  std::int16_t wobble_row_origin = 11800;  // in 1/128 row
  std::int16_t wobble_col_origin = 4602;   // in 1/32 pixel per 4-pixel column
  std::int16_t wobble_col_wave_step = 2;
  std::int16_t wobble_row_wave_step = 2;

  // ---- Scene 1 ----
  std::uint8_t scene_phase = 10;  // closing-zoom gate in scene 1; cue progress in scene 3
  std::uint8_t strobe_phase = 0;
  std::int8_t flash_level = 0;  // compared as a signed byte

  // ---- Captions ----
  std::int16_t caption_slot = -2;        // 2 per caption_positions entry
  std::int16_t caption_first_char = -9;  // cell number times cell width
  std::uint16_t caption_line_base = 0;   // frame offset of the line being drawn
  std::int16_t caption_cursor = 0;       // advance within the line
  std::uint16_t caption_anchor[8] = {};  // scene 2's swayed lines, reused by scene 3

  // ---- Scene 2 ----
  std::int16_t zoom_factor = 0;  // in 1/128
  std::uint8_t last_sync = 0;
  std::uint16_t scene2_mode = 0;  // 0 credits, 1 title
  std::int16_t sway_phase_1 = 0;
  std::int16_t sway_phase_2 = 0;
  std::uint16_t frame_steps = 0;
  std::int16_t scale_depth = -2400;  // depth at which one model unit is one pixel

  // ---- Scene 3 ----
  std::uint16_t scene3_state = 0;
  std::uint16_t flash_divisor = 12;
  std::uint16_t last_order = 0;
  std::int16_t ripple_phase_1 = 0;
  std::int16_t ripple_phase_2 = 0;

  // ---- Scenes 4 and 5 ----
  std::int16_t spin_angle = 0;
  std::int16_t spin_speed = 2;
  std::int16_t tilt_angle = 348;  // 87 degrees
  std::int16_t map_angle = 720;   // 180 degrees
  std::int16_t bob_phase = 0;
  std::uint16_t bob_height = 0;
  std::uint16_t accel_reserve = 0;

  // ---- Palette ----
  std::array<std::uint8_t, 768> dac_buffer{};  // 6-bit red, green, blue per entry
};

extern MainData main_data;

// The interrupt 9 handler that was installed before start-up; shutdown and the
// player's memory-failure exit put it back.
inline constexpr std::uint8_t KEYBOARD_VECTOR = 9;
extern pc::interrupt_handler saved_keyboard_vector;

// The 48-colour ramp, stored twice in a row: 96 colours, 288 bytes.
extern const std::array<std::uint8_t, 288> ramp_palette;

}  // namespace quib
