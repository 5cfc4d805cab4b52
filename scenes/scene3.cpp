// Scene 3. back_buffer (B) holds the last image plus the object, work_buffer (W)
// receives it filtered, the picture (P) fades in by state, and the memory of the
// module image (M, all 64 KB, its bytes from 64000 on zero) holds the picture with
// the caption for the refraction view.
#include "scenes/scene3.h"

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/packed_pixels.h"
#include "core/tables.h"
#include "core/vga_output.h"
#include "core/word16.h"
#include "fx2d/captions.h"
#include "fx2d/zoom.h"
#include "music/music.h"
#include "platform/platform.h"
#include "program/frame_clock.h"
#include "program/show_events.h"
#include "render3d/meshes.h"
#include "render3d/object_renderer.h"
#include "scenes/scenes.h"

namespace quib {

namespace {

constexpr std::uint16_t FARTHEST_DEPTH_BITS = 52136;  // -13400 read as unsigned
constexpr std::int16_t FARTHEST_DEPTH = -13400;
constexpr std::int16_t RECESSION_STEP = 200;
constexpr std::int16_t STATE0_WAVE_STEP_LIMIT = 125;
constexpr std::int16_t CUE_WAVE_STEP = 178;
constexpr std::int16_t RELAXED_WAVE_STEP = 2;
constexpr std::int16_t WAVE_STEP_RELAX = 6;
constexpr std::int16_t NARROWEST_SCALE = 78;
constexpr std::uint16_t FINAL_ORDER = 30;
// The cues that set the state: 7 wakes the feedback (state 1); 8 to 11 set states
// 2 to 5 (a quarter of the picture, half, the refraction view, and that view with
// no object).
constexpr std::uint8_t CUE_FEEDBACK = 7;
constexpr std::uint8_t CUE_QUARTER_PICTURE = 8;
constexpr std::uint8_t CUE_REFRACTION_WITHOUT_OBJECT = 11;
constexpr std::uint16_t STATE_WITHOUT_OBJECT = 5;
constexpr int ANCHOR_SLOTS = 8;
constexpr int CAPTION_ROWS_ERASED = 109;  // rows 0..108 (34880 bytes): where the captions sway
constexpr int PICTURE_SHIFT = 5;

// A 16-bit signed product, shifted right arithmetically by 7 (toward minus infinity).
int scaled(int a, int z) { return mul16(static_cast<std::int16_t>(a), static_cast<std::int16_t>(z)) >> 7; }

// The refraction view's source columns (per screen column) and rows (per screen row).
std::int16_t refraction_columns[FRAME_WIDTH];
std::int16_t refraction_rows[FRAME_HEIGHT];

// The four pixels of M that a 4-pixel group of a screen row shows, as one packed
// word: `feedback` and `columns` from the group's first pixel, `row_start` the offset
// in M of the row's source row. The row's W pixel above the group (its first)
// displaces all four: -16..15 rows.
std::uint32_t refracted_word(const std::uint8_t* module_memory, const std::uint8_t* feedback,
                             const std::int16_t* columns, int row_start) {
  const int row_offset = row_start + ((feedback[0] >> 1) - 16) * FRAME_WIDTH;
  std::uint32_t s = 0;
  for (int k = 0; k < 4; ++k) {
    // Modulo 65536: rows just above or below the frame land in M's zero bytes.
    const auto source = static_cast<std::uint16_t>(row_offset + columns[k]);
    s |= static_cast<std::uint32_t>(module_memory[source]) << (8 * k);
  }
  return s;
}

// Sixteen pixels of the view's row from x: about three quarters picture, one
// quarter feedback.
PackedLanes refracted_lanes(const std::uint8_t* module_memory, const std::uint8_t* feedback, int source_row, int x) {
  const int row_start = source_row * FRAME_WIDTH + PICTURE_SHIFT;
  const std::uint8_t* f = feedback + x;
  const std::int16_t* c = refraction_columns + x;
  const PackedLanes s{
      refracted_word(module_memory, f, c, row_start), refracted_word(module_memory, f + 4, c + 4, row_start),
      refracted_word(module_memory, f + 8, c + 8, row_start), refracted_word(module_memory, f + 12, c + 12, row_start)};
  return average_packed(average_packed(s, load_lanes(f)), s);
}

void reset_wobble() {
  MainData& m = main_data;
  m.wobble_scale = 118;
  m.wobble_row_origin = 11800;
  m.wobble_col_origin = 4602;
}

// Each wave step that is not 2 falls by 6 per step, never below 2.
std::int16_t relaxed(std::int16_t step, std::uint16_t steps) {
  if (step == RELAXED_WAVE_STEP) return step;
  const int v = step - WAVE_STEP_RELAX * static_cast<int>(steps);
  return static_cast<std::int16_t>(v < RELAXED_WAVE_STEP ? RELAXED_WAVE_STEP : v);
}

// The current slot's index into caption_anchor, or -1. A deliberate guard: a slot
// past the eighth has no anchor word, and its text would come from past the
// caption table; nothing is drawn then. The embedded module shows slots 0..7 and
// advances to the ninth only in the frame that ends the scene, after the drawing.
int current_slot() {
  const MainData& m = main_data;
  const int slot = m.caption_slot / 2;
  if (m.caption_slot < 0 || slot >= ANCHOR_SLOTS) return -1;
  const auto text_room = assets::caption_table + assets::CAPTION_TABLE_BYTES - scene3_captions;
  if (m.caption_first_char < 0 || m.caption_first_char + CAPTION_CELL_WIDTH > text_room) return -1;
  return slot;
}

void show_feedback(std::uint8_t* screen) {
  // W shown one row higher, screen rows 2..198.
  copy_rows(screen + 2 * FRAME_WIDTH, work_buffer + 3 * FRAME_WIDTH, 197);
}

void show_three_to_one(std::uint8_t* screen) {
  // (W + W + W + P) >> 2 as one 32-bit sum: bytes of at most 63 do not carry.
  for (int o = 2 * FRAME_WIDTH; o < 199 * FRAME_WIDTH; o += 4) {
    const std::uint32_t w = load_packed(work_buffer + o + FRAME_WIDTH);
    const std::uint32_t p = load_packed(picture + o + FRAME_WIDTH);
    store_packed(screen + o, ((w + w + w + p) >> 2) & 0x3F3F3F3Fu);
  }
}

void show_half(std::uint8_t* screen) {
  for (int o = 2 * FRAME_WIDTH; o < 199 * FRAME_WIDTH; o += 4)
    store_packed(screen + o,
                 average_packed(load_packed(work_buffer + o + FRAME_WIDTH), load_packed(picture + o + FRAME_WIDTH)));
}

}  // namespace

void scene3_recession(std::uint16_t steps) {
  MainData& m = main_data;
  // Unsigned compare: 0..32767 and negative values below -13400 jump straight to
  // -13400; only -13400..-1 recede step by step (intended).
  if (static_cast<std::uint16_t>(m.scale_depth) < FARTHEST_DEPTH_BITS) {
    m.scale_depth = FARTHEST_DEPTH;
    return;
  }
  // n subtractions in 16 bits, then one unsigned test.
  const auto depth = static_cast<std::uint16_t>(m.scale_depth - RECESSION_STEP * static_cast<int>(steps));
  m.scale_depth = depth < FARTHEST_DEPTH_BITS ? FARTHEST_DEPTH : static_cast<std::int16_t>(depth);
}

void scene3_wave_steps(std::uint16_t steps) {
  MainData& m = main_data;
  if (m.scene3_state == 0) {
    // Finer and finer ripple, one unit per frame, up to 125.
    if (m.wobble_col_wave_step != STATE0_WAVE_STEP_LIMIT) {
      m.wobble_col_wave_step = add16(m.wobble_col_wave_step, 1);
      m.wobble_row_wave_step = add16(m.wobble_row_wave_step, 1);
    }
    return;
  }
  // A jump on entering a cue state and at the first row of every pattern, then the
  // relaxation back to 2.
  if (m.scene_phase == 0) {
    m.wobble_col_wave_step = m.wobble_row_wave_step = CUE_WAVE_STEP;
    m.scene_phase = 1;
  }
  if (song_row == 1) m.wobble_col_wave_step = m.wobble_row_wave_step = CUE_WAVE_STEP;
  m.wobble_col_wave_step = relaxed(m.wobble_col_wave_step, steps);
  m.wobble_row_wave_step = relaxed(m.wobble_row_wave_step, steps);
}

void scene3_phases(std::uint16_t steps) {
  MainData& m = main_data;
  const int n = steps;
  m.quad_y_phase = static_cast<std::int16_t>(add16(m.quad_y_phase, 2 * n) & 255);
  m.quad_x_phase = static_cast<std::int16_t>(add16(m.quad_x_phase, 3 * n) & 255);
  m.wobble_col_phase = static_cast<std::int16_t>(add16(m.wobble_col_phase, 2 * n) & 255);
  m.wobble_row_phase = static_cast<std::int16_t>(add16(m.wobble_row_phase, 3 * n) & 255);
  m.ripple_phase_2 = static_cast<std::int16_t>(add16(m.ripple_phase_2, 2 * n) & 255);
  m.ripple_phase_1 = static_cast<std::int16_t>(add16(m.ripple_phase_1, n) & 255);
}

void scene3_centre() {
  MainData& m = main_data;
  m.centre_y = static_cast<std::int16_t>((wave_table[m.quad_y_phase] >> 2) + 61);   // 61..124
  m.centre_x = static_cast<std::int16_t>((wave_table[m.quad_x_phase] >> 2) + 130);  // 130..193
}

void scene3_copy_back() { copy_frame(back_buffer, work_buffer); }

void scene3_states() {
  MainData& m = main_data;
  const std::uint8_t cue = sync_byte;
  if (m.scene3_state == 0 && cue == CUE_FEEDBACK) m.scene3_state = 1;
  if (m.scene3_state == 0) return;
  // Every later frame re-reads cues 8 to 11, so a later 8 goes back to state 2.
  if (cue >= CUE_QUARTER_PICTURE && cue <= CUE_REFRACTION_WITHOUT_OBJECT)
    m.scene3_state = static_cast<std::uint16_t>(cue - CUE_QUARTER_PICTURE + 2);
  if (m.wobble_scale != NARROWEST_SCALE) {
    // The magnification grows once per frame while the object flashes; scene3_flash
    // springs it back on every frame without the object.
    m.wobble_row_origin = add16(m.wobble_row_origin, -100);
    m.wobble_col_origin = add16(m.wobble_col_origin, -40);
    m.wobble_scale = add16(m.wobble_scale, -1);
  }
}

void scene3_flash() {
  MainData& m = main_data;
  const std::uint16_t row = song_row;
  if (m.scene3_state != STATE_WITHOUT_OBJECT && (row % m.flash_divisor == 0 || row == 1)) {
    render_object(back_buffer);
    return;
  }
  reset_wobble();
}

void refraction_view() {
  MainData& m = main_data;
  const int z = m.zoom_factor =
      static_cast<std::int16_t>(-104 + (wave_table[m.ripple_phase_2] >> 5) - 4);  // -108..-101
  for (int x = 0; x < FRAME_WIDTH; ++x)
    refraction_columns[x] =
        static_cast<std::int16_t>(160 + scaled(163 - x, z) + (wave_table[(m.ripple_phase_2 + 3 * x) & 255] >> 5) - 4);
  for (int r = 0; r < FRAME_HEIGHT; ++r)
    refraction_rows[r] = static_cast<std::int16_t>(100 + scaled(100 - r, z) +
                                                   (wave_table[(m.ripple_phase_1 + 4 + 2 * r) & 255] >> 5) - 4);

  std::uint8_t* const module_memory = module_segment;
  if (m.scene_phase < 2) {
    copy_frame(module_memory, picture);
    m.last_order = song_order;
    m.scene_phase = 2;
  } else {
    copy_rows(module_memory, picture, CAPTION_ROWS_ERASED);  // erases the last caption
  }

  const int slot = current_slot();
  if (slot >= 0) {
    const int rows = (wave_table[m.wobble_col_phase] >> 3) - 16;
    const int columns = (wave_table[m.wobble_row_phase] >> 3) - 16;
    const auto line = static_cast<std::uint16_t>(m.caption_anchor[slot] + 320 * rows + columns);
    draw_caption(scene3_captions + m.caption_first_char, CAPTION_CELL_WIDTH, line, blend_glyph, module_memory);
  }
  const std::uint16_t order = song_order;
  if (order != m.last_order) {
    m.last_order = order;
    m.caption_slot = add16(m.caption_slot, 2);
    m.caption_first_char = add16(m.caption_first_char, CAPTION_CELL_WIDTH);
  }
  m.wobble_col_wave_step = RELAXED_WAVE_STEP;
  m.wobble_row_wave_step = RELAXED_WAVE_STEP;

  std::uint8_t* screen = pc::video_memory();
  for (int r = 2; r < FRAME_HEIGHT; ++r) {
    const std::uint8_t* feedback = work_buffer + r * FRAME_WIDTH;
    std::uint8_t* out = screen + r * FRAME_WIDTH;
    for (int x = 0; x < FRAME_WIDTH; x += LANE_PIXELS)
      store_lanes(out + x, refracted_lanes(module_memory, feedback, refraction_rows[r], x));
  }
}

void refraction_screen_plain() {
  std::uint8_t* const screen = pc::video_memory();
  for (int r = 2; r < FRAME_HEIGHT; ++r) {
    const std::uint8_t* feedback = work_buffer + r * FRAME_WIDTH;
    const int row_start = refraction_rows[r] * FRAME_WIDTH + PICTURE_SHIFT;
    for (int x = 0; x < FRAME_WIDTH; x += 4) {
      const std::uint32_t s = refracted_word(module_segment, feedback + x, refraction_columns + x, row_start);
      store_packed(screen + r * FRAME_WIDTH + x, average_packed(average_packed(s, load_packed(feedback + x)), s));
    }
  }
}

void scene3_show() {
  std::uint8_t* screen = pc::video_memory();
  switch (main_data.scene3_state) {
    case 0:
    case 1: show_feedback(screen); break;
    case 2: show_three_to_one(screen); break;
    case 3: show_half(screen); break;
    default: refraction_view(); break;
  }
}

void scene3_flash_divisor() {
  MainData& m = main_data;
  if ((song_row & 7) == 0 && m.flash_divisor != 1) m.flash_divisor = static_cast<std::uint16_t>(m.flash_divisor - 1);
}

bool scene3_frame() {
  MainData& m = main_data;
  const std::uint16_t n = read_elapsed_steps();
  m.frame_steps = n;
  key_poll();
  scene3_recession(n);
  scene3_wave_steps(n);
  build_wobble_tables();
  scene3_phases(n);
  scene3_centre();
  feedback_filter();
  scene3_copy_back();
  scene3_states();
  scene3_flash();
  wait_retrace_start();
  scene3_show();
  turn_object(n);
  scene3_flash_divisor();
  return song_order == FINAL_ORDER;
}

void scene3_hand_over() {
  MainData& m = main_data;
  m.zoom_factor = -128;
  m.wobble_col_wave_step = 1;
  m.wobble_row_wave_step = 1;
  m.last_order = song_order;
  m.centre_x = 160;
  m.centre_y = 100;
  m.scale_depth = -120;
  cut_texture(65, 100);  // from the zoomed picture; texture columns 128..255 untouched
  use_landscape_mesh();  // the object is gone from here on
  m.caption_slot = 0;
  m.caption_first_char = 0;
}

void scene_3() {
  while (!scene3_frame()) mark_frame_boundary(3);
  scene3_hand_over();
}

}  // namespace quib
