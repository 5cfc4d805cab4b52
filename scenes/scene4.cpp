// Scene 4: the landscape from above, mapped with a piece of the picture, over a
// wobbling, magnified view of the picture averaged with the previous frame, so that
// everything that moves leaves fading trails. From song_order 36 it rolls about the
// screen's horizontal axis, and near the end the roll speeds up frame by frame.
//
// No captions, no palette change, no key poll (only Esc ends the show here). The
// hand-over of scene 3 has set the centre, the scale depth, the texture and the
// landscape mesh; every other variable starts at its program-start value.

#include "scenes/scene4.h"

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/packed_pixels.h"
#include "core/tables.h"
#include "core/vga_output.h"
#include "core/word16.h"
#include "music/music.h"
#include "program/frame_clock.h"
#include "program/show_events.h"
#include "render3d/landscape.h"
#include "render3d/landscape_motion.h"
#include "scenes/scenes.h"

namespace quib {

namespace {

// Seen from above: a half turn about x and 87 degrees about y; tilt_angle is the third.
constexpr std::int16_t VIEW_ANGLE_X = 720;
constexpr std::int16_t VIEW_ANGLE_Y = 348;
constexpr std::int16_t DEPTH_CONSTANT = 20;  // the scale is 0 at depth 20, mirrored beyond

constexpr std::uint16_t ROLL_ORDER = 36;   // tilt follows spin_angle from here
constexpr std::uint16_t ACCEL_ORDER = 37;  // the acceleration window: this order ...
constexpr std::uint16_t ACCEL_ROW = 48;    // ... from this row on
constexpr std::uint16_t ACCEL_COST = 4;    // accel_reserve spent per acceleration
constexpr std::uint16_t LAST_ORDER = 38;   // scene 5 takes over

// The background is the zoom mapping at factor -110 (magnified by 128/110 about
// column 160 and row 100), moved by the wave: -16..+15 columns, -8..-1 rows.
constexpr std::int16_t BACKGROUND_FACTOR = -110;
constexpr int PICTURE_SHIFT = 5;  // the view reads five columns further right

std::int16_t background_x[FRAME_WIDTH];    // source column per screen column
std::uint16_t background_y[FRAME_HEIGHT];  // source row x 320 per screen row

// The 16-bit product, floored by the arithmetic shift.
int zoomed(int distance) { return mul16(BACKGROUND_FACTOR, static_cast<std::int16_t>(distance)) >> 7; }

}  // namespace

void scene4_advance() {
  MainData& m = main_data;
  // The angles move by the steps read in the previous frame (scene 3's on the first
  // frame).
  const std::uint16_t n = m.frame_steps;
  m.spin_angle = advance_angle(m.spin_angle, m.spin_speed, n);
  m.map_angle = advance_angle(m.map_angle, 4, n);
  m.bob_phase = advance_angle(m.bob_phase, 6, n);
  // The bob follows its phase.
  m.bob_height = bob_height_of(m.bob_phase);
  // The roll: the view snaps from the fixed tilt to wherever spin_angle has got.
  if (song_order >= ROLL_ORDER) m.tilt_angle = m.spin_angle;
  // The acceleration: at most once a frame, so a faster machine accelerates more, up
  // to the reserve.
  if (song_order >= ACCEL_ORDER && song_row >= ACCEL_ROW && m.accel_reserve >= ACCEL_COST) {
    m.accel_reserve = static_cast<std::uint16_t>(m.accel_reserve - ACCEL_COST);
    m.spin_speed = add16(m.spin_speed, 2);
  }
}

void scene4_landscape() {
  MainData& m = main_data;
  project_landscape(VIEW_ANGLE_X, VIEW_ANGLE_Y, m.tilt_angle, DEPTH_CONSTANT, m.scale_depth, m.bob_height, m.centre_x,
                    m.centre_y);
  prepare_landscape_quads(m.map_angle);
}

void scene4_read_steps() {
  MainData& m = main_data;
  // These steps move the angles at the top of the next frame.
  const std::uint16_t steps = read_elapsed_steps();
  m.frame_steps = steps;
  m.accel_reserve = static_cast<std::uint16_t>(m.accel_reserve + steps);
  m.sway_phase_1 = static_cast<std::int16_t>((m.sway_phase_1 + steps) & 255);
  m.sway_phase_2 = static_cast<std::int16_t>((m.sway_phase_2 + 5 * steps) & 255);
}

void scene4_background_mapping() {
  const MainData& m = main_data;
  for (int col = 0; col < FRAME_WIDTH; ++col) {
    const int wave = wave_table[(m.sway_phase_1 + 3 * (col + 1)) & 255] >> 3;
    int x = zoomed(161 - col) + 144 + wave;  // 5..310 with these constants
    if (x < 0 || x >= FRAME_WIDTH) x = 0;
    background_x[col] = static_cast<std::int16_t>(x);
  }
  for (int row = 0; row < FRAME_HEIGHT; ++row) {
    const int wave = wave_table[(m.sway_phase_2 + 9 * (row + 2)) & 255] >> 5;
    const int y = zoomed(100 - row) + 92 + wave;  // 6..184
    background_y[row] = static_cast<std::uint16_t>(y * FRAME_WIDTH);
  }
}

// Every pixel becomes the average of itself (the previous frame, landscape included)
// and the mapped picture, four pixels per word.
void scene4_background_pass() {
  for (int row = 0; row < FRAME_HEIGHT; ++row) {
    const std::uint8_t* source = picture + background_y[row] + PICTURE_SHIFT;
    std::uint8_t* line = back_buffer + row * FRAME_WIDTH;
    for (int col = 0; col < FRAME_WIDTH; col += LANE_PIXELS)
      store_lanes(line + col, average_packed(load_lanes(line + col), gather_lanes(source, background_x + col)));
  }
}

void scene4_background_pass_plain() {
  for (int row = 0; row < FRAME_HEIGHT; ++row) {
    const std::uint8_t* source = picture + background_y[row] + PICTURE_SHIFT;
    std::uint8_t* line = back_buffer + row * FRAME_WIDTH;
    for (int col = 0; col < FRAME_WIDTH; col += 4)
      store_packed(line + col, average_packed(load_packed(line + col), gather_packed(source, background_x + col)));
  }
}

void scene4_show() {
  // back_buffer keeps the frame for the next background pass.
  wait_next_retrace();
  full_frame_copy(back_buffer);
}

bool scene4_frame() {
  scene4_advance();
  scene4_landscape();
  scene4_read_steps();
  scene4_background_mapping();
  scene4_background_pass();
  draw_landscape_quads();
  scene4_show();
  // Tested after showing, so the last frame of the scene is complete on screen.
  return song_order == LAST_ORDER;
}

void scene4_hand_over() {
  MainData& m = main_data;
  m.spin_angle = 0;
  m.map_angle = 0;
  m.scale_depth = -50;
  m.caption_first_char = 0;  // cell 0 of scene5_captions
  m.last_order = song_order;
  // bob_phase and everything else carry on; drawing stays in back_buffer.
}

void scene_4() {
  while (!scene4_frame()) mark_frame_boundary(4);
  scene4_hand_over();
}

}  // namespace quib
