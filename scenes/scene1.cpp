// Scene 1. It starts from black buffers: every frame the square darkens the pixels
// inside it by four colour steps modulo 128, the frame is shown through the wobble
// mapping averaged with a diagonal smear of itself, and the shown rows become the
// next frame's back_buffer, so the trails swell outwards from the centre and wave.
#include "scenes/scene1.h"

#include <cstring>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/packed_pixels.h"
#include "core/palette.h"
#include "core/tables.h"
#include "core/vga_output.h"
#include "core/word16.h"
#include "fx2d/captions.h"
#include "fx2d/frame_words.h"
#include "fx2d/quad_tracer.h"
#include "fx2d/zoom.h"
#include "music/music.h"
#include "platform/platform.h"
#include "program/frame_clock.h"
#include "program/show_events.h"
#include "render3d/rotation.h"
#include "scenes/scenes.h"

namespace quib {

namespace {

constexpr std::uint8_t CUE_FULL_BRIGHTNESS = 1;
constexpr std::uint8_t CUE_CAPTION = 2;
constexpr std::uint8_t CUE_CAPTION_SEEN = 3;
constexpr std::uint8_t CUE_END = 4;
constexpr std::int8_t FLASH_START = 45;
constexpr std::int8_t FLASH_DECAY = 3;  // 45 reaches 0 after 15 frames
constexpr int DAC_CEILING = 45;         // no value this scene writes to the DAC is higher
constexpr std::int16_t NO_CAPTION = -9;

// The rows shown: 8 to 191. The copy back stops two rows short, at 189.
constexpr int FIRST_ROW = 8;
constexpr int LAST_ROW = 191;
constexpr int COPY_START = FIRST_ROW * FRAME_WIDTH;  // 2560
constexpr int COPY_BYTES = 182 * FRAME_WIDTH;        // rows 8..189, 58240 bytes
// The smear partner of a group: one row up and one group to the right.
constexpr int SMEAR_OFFSET = FRAME_WIDTH - 4;  // 316

}  // namespace

void scene1_square() {
  MainData& m = main_data;
  // The centre stays within columns 130..193 and rows 61..124.
  m.centre_y = static_cast<std::int16_t>((wave_table[m.quad_y_phase] >> 2) + 61);
  m.centre_x = static_cast<std::int16_t>((wave_table[m.quad_x_phase] >> 2) + 130);
  build_rotation(m.object_angle_x, m.object_angle_y, m.object_angle_z);
  SquareCorner corners[4];
  for (int k = 0; k < 4; ++k) {
    const std::int16_t* v = m.quad_vertices[k];
    const Rotated r = rotate_point(v[0], v[1], v[2]);  // the square is flat: Z unused
    corners[k] = {add16(r.x, m.centre_x), add16(r.y, m.centre_y)};
  }
  quad_fill(corners, back_buffer);
}

void scene1_palette() {
  MainData& m = main_data;
  pc::out8(DAC_WRITE_INDEX, 0);
  // A caption cue: the acknowledgement replaces sync_byte only if it still holds 2,
  // with interrupts held off between the test and the write, so that a newer cue
  // set by the player in between is never overwritten. If the module set 2 twice
  // before this frame, it is one caption.
  pc::disable_interrupts();
  if (sync_byte == CUE_CAPTION) {
    m.flash_level = FLASH_START;
    m.caption_slot = add16(m.caption_slot, 2);
    m.caption_first_char = add16(m.caption_first_char, CAPTION_CELL_WIDTH);
    sync_byte = CUE_CAPTION_SEEN;
  }
  pc::enable_interrupts();

  // Every second frame the whole palette is black.
  m.strobe_phase ^= 1;
  if (m.strobe_phase == 0) {
    for (int i = 0; i < 768; ++i) pc::out8(DAC_DATA, 0);
    return;
  }
  // Half brightness, or full while the music holds cue 1; the flash lifts every
  // entry, black ones included, so the screen turns grey, capped at 45.
  const bool full = sync_byte == CUE_FULL_BRIGHTNESS;
  for (const std::uint8_t b : m.dac_buffer) {
    int v = (full ? b : b >> 1) + m.flash_level;
    if (v > DAC_CEILING) v = DAC_CEILING;
    pc::out8(DAC_DATA, static_cast<std::uint8_t>(v));
  }
}

void scene1_flash_decay() {
  MainData& m = main_data;
  if (m.flash_level > 0) m.flash_level = static_cast<std::int8_t>(m.flash_level - FLASH_DECAY);
}

void scene1_caption() {
  const MainData& m = main_data;
  if (m.caption_first_char == NO_CAPTION) return;
  // A deliberate guard: the module gives eight caption cues. Far more (the 17th on)
  // would take the anchor from past caption_positions or the text from past the
  // caption table; such a caption is not drawn. Up to there later cells are drawn
  // as they come (the ninth is scene 2's first cell at anchor entry 8).
  const int entry = m.caption_slot / 2;
  if (m.caption_slot < 0 || entry >= CAPTION_POSITION_COUNT || m.caption_first_char < 0 ||
      scene1_captions + m.caption_first_char + CAPTION_CELL_WIDTH > assets::caption_table + assets::CAPTION_TABLE_BYTES)
    return;
  // Nine draw_glyph cells reach cursor 270 at most: no caption of this group wraps.
  draw_caption(scene1_captions + m.caption_first_char, CAPTION_CELL_WIDTH, caption_positions[entry], draw_glyph,
               back_buffer);
}

void blend_feedback() {
  std::uint8_t* screen = pc::video_memory();
  // The partner was replaced earlier in this pass (for group 79 it is the first
  // group of the same row), so the smear runs down and to the left within one
  // frame. Row 8 reads row 7, which this scene never writes. Groups 0 to 78 need
  // only the row above: the first 76 go four at a time, their sources gathered.
  constexpr int LANE_GROUPS = LANE_PIXELS / 4;
  constexpr int GROUPS_IN_LANES = 79 / LANE_GROUPS * LANE_GROUPS;  // 76
  for (int r = FIRST_ROW; r <= LAST_ROW; ++r) {
    const auto source = [r](int d) { return load32_at(back_buffer, wobbled_offset(r, d)); };
    int d = 0;
    for (; d < GROUPS_IN_LANES; d += LANE_GROUPS) {
      const int o = r * FRAME_WIDTH + 4 * d;
      const PackedLanes s{source(d), source(d + 1), source(d + 2), source(d + 3)};
      const PackedLanes v = average_packed(s, load_lanes(work_buffer + o - SMEAR_OFFSET));
      store_lanes(work_buffer + o, v);
      store_lanes(screen + o, v);
    }
    for (; d < 80; ++d) {
      const int o = r * FRAME_WIDTH + 4 * d;
      const std::uint32_t v = average_packed(source(d), load_packed(work_buffer + o - SMEAR_OFFSET));
      store_packed(work_buffer + o, v);
      store_packed(screen + o, v);
    }
  }
}

void blend_feedback_plain() {
  std::uint8_t* screen = pc::video_memory();
  for (int r = FIRST_ROW; r <= LAST_ROW; ++r)
    for (int d = 0; d < 80; ++d) {
      const int o = r * FRAME_WIDTH + 4 * d;
      const std::uint32_t v =
          average_packed(load32_at(back_buffer, wobbled_offset(r, d)), load_packed(work_buffer + o - SMEAR_OFFSET));
      store_packed(work_buffer + o, v);
      store_packed(screen + o, v);
    }
}

void scene1_copy_back() {
  // Rows 190 and 191 are shown but not copied back.
  std::memcpy(back_buffer + COPY_START, work_buffer + COPY_START, COPY_BYTES);
}

void scene1_advance(std::uint16_t steps) {
  MainData& m = main_data;
  const int n = steps;
  m.quad_y_phase = add16(m.quad_y_phase, 4 * n);
  m.quad_x_phase = add16(m.quad_x_phase, 5 * n);
  m.wobble_col_phase = add16(m.wobble_col_phase, 4 * n);
  m.wobble_row_phase = add16(m.wobble_row_phase, 5 * n);
  m.object_angle_z = add16(m.object_angle_z, 6 * n);

  // The closing zoom, from row 55 of order entry 4 on; once started it runs until
  // the hand-over. The origins move by 100 and 40 times the change of the scale,
  // which keeps the magnification close to the centre of the frame; through the
  // feedback it compounds from frame to frame.
  const std::uint16_t order = song_order;
  const std::uint16_t row = song_row;
  if (order == 5 && row >= 56) m.scene_phase = 0;
  if (m.scene_phase == 0) {
    m.wobble_scale = add16(m.wobble_scale, -3 * n);
    m.wobble_row_origin = add16(m.wobble_row_origin, -300 * n);
    m.wobble_col_origin = add16(m.wobble_col_origin, -120 * n);
  }

  m.quad_x_phase &= 255;
  m.quad_y_phase &= 255;
  m.wobble_col_phase &= 255;
  m.wobble_row_phase &= 255;
  m.object_angle_z = wrap_angle(m.object_angle_z);
}

bool scene1_frame() {
  key_poll();
  build_wobble_tables();
  scene1_square();
  wait_retrace_start();
  scene1_palette();
  scene1_flash_decay();
  scene1_caption();
  blend_feedback();
  scene1_copy_back();
  scene1_advance(read_elapsed_steps());
  return sync_byte == CUE_END;
}

void scene1_hand_over() {
  MainData& m = main_data;
  m.caption_slot = -2;  // scene 2 steps through its own caption group from here
  m.caption_first_char = NO_CAPTION;
  m.zoom_factor = 0;
  load_ramp_palette();  // straight to the DAC, no retrace wait; it stays until the fade
  m.centre_x = 96;
  m.centre_y = 75;
  // sync_byte still holds 4: scene 2's first frame takes it as its first caption cue.
}

void scene_1() {
  while (!scene1_frame()) mark_frame_boundary(1);
  scene1_hand_over();
}

}  // namespace quib
