// Scene 5 and the ending: the landscape on a turntable, seen from the side in front
// of the picture, one greeting per song position blended in, and the whole frame
// shown through a mosaic whose blocks follow the rows of each pattern (coarse at its
// start, sharp in its middle, coarse again at its end). In the last song position
// the palette fades to black, and its last row ends the show.
//
// No key poll: only Esc ends the show early.
#include "scenes/scene5.h"

#include <cstring>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/vga_output.h"
#include "core/word16.h"
#include "fx2d/captions.h"
#include "music/music.h"
#include "platform/platform.h"
#include "program/frame_clock.h"
#include "program/show_events.h"
#include "program/shutdown.h"
#include "render3d/landscape.h"
#include "render3d/landscape_motion.h"
#include "scenes/scenes.h"

namespace quib {

namespace {

// Seen from the side: a half turn about x; spin_angle turns it about its vertical axis.
constexpr std::int16_t VIEW_ANGLE_X = 720;
constexpr std::int16_t DEPTH_CONSTANT = 420;

constexpr int CAPTION_ANCHOR = 15;  // caption_positions entry: first glyph at row 80, column 14
constexpr std::int16_t LAST_CELL_FIRST_CHAR = 16 * GREETING_CELL_WIDTH;  // "THANK YOU. "

constexpr std::uint16_t LAST_ORDER = 54;  // song_order while the last position plays
constexpr std::uint16_t LAST_ROW = 64;    // song_row while its last row plays
constexpr std::uint16_t FADE_ROW = 48;
constexpr int RAMP_COLOURS = 96;

SeenPixels seen_by_mosaic;  // this frame's, rebuilt before it is drawn

}  // namespace

void scene5_landscape() {
  MainData& m = main_data;
  project_landscape(VIEW_ANGLE_X, m.spin_angle, 0, DEPTH_CONSTANT, m.scale_depth, m.bob_height, m.centre_x, m.centre_y);
  prepare_landscape_quads(m.map_angle);
}

void scene5_compose(const SeenPixels* seen) {
  if (seen == nullptr) {
    copy_frame(back_buffer, picture);
  } else {
    // The picture under the landscape only in the rows the mosaic reads.
    for (int row = 0; row < FRAME_HEIGHT; ++row)
      if (seen->row[row]) std::memcpy(back_buffer + row * FRAME_WIDTH, picture + row * FRAME_WIDTH, FRAME_WIDTH);
  }
  draw_landscape_quads(seen);
}

bool scene5_state_fits(const MainData& m) {
  return m.caption_first_char >= 0 && m.caption_first_char <= LAST_CELL_FIRST_CHAR &&
         m.caption_first_char % GREETING_CELL_WIDTH == 0;
}

bool scene5_caption() {
  MainData& m = main_data;
  bool song_went_back = false;
  const std::uint16_t order = song_order;
  if (order != m.last_order) {
    // A deliberate difference: the show ends in the frame that sees the last row of
    // the last position. A frame loop slower than that row misses it, the music
    // wraps to its start and song_order falls below the position it last had; that
    // ends the show too (scene5_frame). Nor does the caption ever move past its last
    // cell, "THANK YOU.", so it never reads beyond the caption table.
    song_went_back = order < m.last_order;
    m.last_order = order;
    // One cell further, however far song_order moved.
    if (m.caption_first_char < LAST_CELL_FIRST_CHAR)
      m.caption_first_char = add16(m.caption_first_char, GREETING_CELL_WIDTH);
  }
  draw_caption(scene5_captions + m.caption_first_char, GREETING_CELL_WIDTH, caption_positions[CAPTION_ANCHOR],
               blend_glyph, back_buffer);
  return song_went_back;
}

// -8 at row 1 down to -123 at row 24, sharp (-128) from 25 to 39, -123 at row 40 back
// up to -8 at row 63, and -3 at row 64.
std::int16_t mosaic_factor(std::uint16_t row) {
  if (row < 25) return static_cast<std::int16_t>(-5 * row - 3);
  if (row >= 39) return static_cast<std::int16_t>(-5 * (64 - row) - 3);
  return -128;
}

void scene5_advance(std::uint16_t steps) {
  MainData& m = main_data;
  m.spin_angle = advance_angle(m.spin_angle, 4, steps);
  m.map_angle = advance_angle(m.map_angle, 4, steps);  // the reflection turns with the relief
  m.bob_phase = advance_angle(m.bob_phase, 8, steps);
  m.bob_height = bob_height_of(m.bob_phase);
}

// Colours 0..95 of the ramp scaled by level / 16 straight to the DAC, without a
// retrace wait; 96..255 stay black.
void fade_palette(int level) {
  for (int i = 0; i < RAMP_COLOURS; ++i) {
    pc::out8(DAC_WRITE_INDEX, static_cast<std::uint8_t>(i));
    for (int component = 0; component < 3; ++component)
      pc::out8(DAC_DATA,
               static_cast<std::uint8_t>(ramp_palette[static_cast<std::size_t>(3 * i + component)] * level / 16));
  }
}

void scene5_frame() {
  MainData& m = main_data;
  // The mosaic's factor is known before the frame is drawn: song_row changes only
  // inside platform calls, and drawing makes none. So the landscape's spans are
  // filled only where the mosaic reads back_buffer.
  const std::int16_t factor = mosaic_factor(song_row);
  mosaic_seen_pixels(factor, seen_by_mosaic);
  scene5_landscape();
  scene5_compose(&seen_by_mosaic);
  const bool song_went_back = scene5_caption();  // pixelated with everything else
  m.zoom_factor = factor;
  mosaic_present(m.zoom_factor);
  scene5_advance(read_elapsed_steps());
  // The fade over the last 16 rows, then the end; the screen keeps this frame's
  // mosaic until the mode change.
  if (song_order == LAST_ORDER) {
    if (song_row >= FADE_ROW) fade_palette(LAST_ROW - song_row);
    if (song_row == LAST_ROW) shutdown();
  } else if (song_went_back) {
    fade_palette(0);  // the deliberate end of scene5_caption, with the fade's black palette
    shutdown();
  }
}

void scene_5() {
  for (;;) {
    scene5_frame();
    mark_frame_boundary(5);
  }
}

}  // namespace quib
