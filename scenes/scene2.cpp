// Scene 2. The object turns about (96, 75), drawn into back_buffer over the last
// composed frame; the credit caption goes on top; then the whole frame is averaged
// with the picture seen through this frame's zoom mapping, and the result is both
// shown and kept as the next frame's background, so moving parts trail and fade by
// half each frame.
#include "scenes/scene2.h"

#include <algorithm>
#include <cstring>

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
#include "render3d/object_renderer.h"
#include "scenes/scenes.h"

namespace quib {

namespace {

constexpr std::uint8_t CUE_CAPTION = 4;
constexpr std::uint8_t CUE_TITLE = 5;
constexpr std::uint8_t CUE_SEEN = 6;
constexpr std::uint8_t CUE_END = 7;
constexpr std::uint8_t CUE_END_SEEN = 8;

constexpr int CREDIT_POSITIONS = 8;  // caption_positions entries 8..14 are the cells' bases
constexpr int ANCHOR_SLOTS = 8;
constexpr std::int16_t CREDITS_ZOOM_START = 11;
constexpr std::int16_t CREDITS_ZOOM_END = -127;  // upright, scale 127/128
constexpr std::int16_t TITLE_ZOOM_START = 12;
constexpr std::int16_t TITLE_ZOOM_END = -109;        // magnified about 1.17
constexpr int PICTURE_SHIFT = 5;                     // the picture shows five columns to the left
constexpr std::uint16_t EIGHTH_CAPTION_LINE = 6430;  // scene 3's last caption: first glyph at (20, 60)

// A 16-bit signed product, shifted right arithmetically by 7 (toward minus infinity).
int scaled(int a, int z) { return mul16(static_cast<std::int16_t>(a), static_cast<std::int16_t>(z)) >> 7; }

// The current slot's index into caption_anchor, or -1. A deliberate guard: before
// the first cue (slot -2) or after an eighth, the slot has no anchor word and no
// caption base, and its text would come from past the caption table; nothing is
// drawn then. The embedded module gives slots 0..6 only.
int current_slot() {
  const MainData& m = main_data;
  const int slot = m.caption_slot / 2;
  if (m.caption_slot < 0 || slot >= ANCHOR_SLOTS) return -1;
  const auto text_room = assets::caption_table + assets::CAPTION_TABLE_BYTES - scene2_captions;
  if (m.caption_first_char < 0 || m.caption_first_char + CAPTION_CELL_WIDTH > text_room) return -1;
  return slot;
}

// The zoom restarts whenever sync_byte differs from the value it saw last frame,
// then falls by 2 per step to its end value, never below it.
void run_zoom(std::uint16_t steps, std::int16_t start, std::int16_t end) {
  MainData& m = main_data;
  const std::uint8_t seen = sync_byte;
  if (seen != m.last_sync) {
    m.last_sync = seen;
    m.zoom_factor = start;
  }
  int z = m.zoom_factor;
  if (z > end) z -= 2 * steps;
  if (z < end) z = end;
  m.zoom_factor = static_cast<std::int16_t>(z);
}

// Source columns outside the picture read column 0 instead.
std::int16_t column_or_zero(int column) {
  return static_cast<std::int16_t>(column >= 0 && column < FRAME_WIDTH ? column : 0);
}

// Deliberate guard: offsets past the picture's 64000 bytes (out of reach with the
// scene's zoom range, whose deepest read is row 198) read colour 0.
std::uint8_t picture_at(std::uint16_t offset) { return offset < FRAME_BYTES ? picture[offset] : 0; }

// The same row, pixel by pixel with the guard, for a row (16 bits, wrapping) that
// leaves the picture; the scene's mappings give none.
void guarded_zoomed_row(std::uint16_t row, std::uint8_t* pixels) {
  for (int x = 0; x < FRAME_WIDTH; ++x)
    pixels[x] = picture_at(static_cast<std::uint16_t>(row + zoom_x_table[x] + PICTURE_SHIFT));
}

// The zoomed picture averaged into row r of back_buffer and the screen.
template <class Lanes>
void compose_row(int r, std::uint8_t* screen, const Lanes& zoomed) {
  for (int x = 0; x < FRAME_WIDTH; x += LANE_PIXELS) {
    const int o = r * FRAME_WIDTH + x;
    const PackedLanes w = average_packed(zoomed(x), load_lanes(back_buffer + o));
    store_lanes(back_buffer + o, w);
    store_lanes(screen + o, w);
  }
}
}  // namespace

void scene2_sway(std::uint16_t steps) {
  MainData& m = main_data;
  m.sway_phase_2 = static_cast<std::int16_t>(add16(m.sway_phase_2, 4 * steps) & 255);
  m.sway_phase_1 = static_cast<std::int16_t>(add16(m.sway_phase_1, 3 * steps) & 255);
}

void scene2_cues() {
  MainData& m = main_data;
  // Each acknowledgement replaces sync_byte only while it still holds the value
  // tested: interrupts are held off from the test to the write, so a newer cue the
  // player sets meanwhile is never overwritten.
  pc::disable_interrupts();
  if (sync_byte == CUE_CAPTION) {
    m.caption_slot = add16(m.caption_slot, 2);
    sync_byte = CUE_SEEN;
    m.caption_first_char = add16(m.caption_first_char, CAPTION_CELL_WIDTH);
  }
  if (sync_byte == CUE_TITLE) {
    m.zoom_factor = 0;
    m.caption_slot = add16(m.caption_slot, 2);
    m.caption_first_char = add16(m.caption_first_char, CAPTION_CELL_WIDTH);
    sync_byte = CUE_SEEN;
    m.scene2_mode = 1;
  }
  pc::enable_interrupts();
}

void scene2_caption_anchor() {
  MainData& m = main_data;
  const int slot = current_slot();
  if (slot < 0) return;
  // (wave - 127) >> 4: a sway of -8..8 rows and -8..8 columns.
  const int rows = (wave_table[m.sway_phase_1] - 127) >> 4;
  const int columns = (wave_table[m.sway_phase_2] - 127) >> 4;
  m.caption_anchor[slot] =
      static_cast<std::uint16_t>(caption_positions[CREDIT_POSITIONS + slot] + 320 * rows + columns);
}

void scene2_credits_caption() {
  const MainData& m = main_data;
  const int slot = current_slot();
  if (slot < 0) return;
  draw_caption(scene2_captions + m.caption_first_char, CAPTION_CELL_WIDTH, m.caption_anchor[slot], draw_glyph,
               back_buffer);
}

void scene2_credits_zoom(std::uint16_t steps) { run_zoom(steps, CREDITS_ZOOM_START, CREDITS_ZOOM_END); }

void scene2_credits_mapping() {
  // Scale z / 128 about screen column 163 and row 100: at z = -127 upright at almost
  // full size, at 0 one pixel everywhere, above 0 mirrored and strongly magnified.
  const int z = main_data.zoom_factor;
  for (int x = 0; x < FRAME_WIDTH; ++x) zoom_x_table[x] = column_or_zero(160 + scaled(163 - x, z));
  for (int r = 0; r < FRAME_HEIGHT; ++r) zoom_y_table[r] = static_cast<std::uint16_t>((100 + scaled(100 - r, z)) * 320);
}

void scene2_title_zoom(std::uint16_t steps) { run_zoom(steps, TITLE_ZOOM_START, TITLE_ZOOM_END); }

void scene2_title_mapping() {
  const MainData& m = main_data;
  const int z = m.zoom_factor;
  // The wave indices are not reduced to 0..255 here: they reach 575, and the wave
  // table is written three times over for that.
  for (int x = 0; x < FRAME_WIDTH; ++x)
    zoom_x_table[x] = column_or_zero(160 + scaled(161 - x, z) + (wave_table[m.sway_phase_1 + 1 + x] >> 3) - 16);
  for (int r = 0; r < FRAME_HEIGHT; ++r)
    zoom_y_table[r] =
        static_cast<std::uint16_t>((92 + scaled(100 - r, z) + (wave_table[m.sway_phase_2 + 2 + r] >> 4)) * 320);
}

void scene2_title_caption() {
  const MainData& m = main_data;
  const int slot = current_slot();
  if (slot < 0) return;
  // Double height, opaque; a space is a 30 x 34 block of the background colour.
  draw_caption(scene2_captions + m.caption_first_char, CAPTION_CELL_WIDTH, m.caption_anchor[slot], draw_glyph_large,
               back_buffer);
}

void scene2_compose() {
  std::uint8_t* screen = pc::video_memory();
  // A row whose source offsets all stay inside the picture reads without a test per
  // pixel; which rows do is known from the table's extremes.
  const auto [least, most] = std::minmax_element(zoom_x_table, zoom_x_table + FRAME_WIDTH);
  const int first_inside = -PICTURE_SHIFT - *least;
  const int last_inside = FRAME_BYTES - 1 - PICTURE_SHIFT - *most;
  // The groups of columns whose sources follow one another, as most do once the
  // credits' zoom has settled near full size: read in one piece.
  bool consecutive[FRAME_WIDTH / LANE_PIXELS];
  for (int g = 0; g < FRAME_WIDTH / LANE_PIXELS; ++g) {
    const std::int16_t* columns = zoom_x_table + g * LANE_PIXELS;
    bool follow = true;
    for (int k = 1; k < LANE_PIXELS; ++k) follow = follow && columns[k] == columns[0] + k;
    consecutive[g] = follow;
  }
  for (int r = 0; r < FRAME_HEIGHT; ++r) {
    const std::uint16_t row = zoom_y_table[r];
    if (row >= first_inside && row <= last_inside) {
      const std::uint8_t* source = picture + row + PICTURE_SHIFT;
      compose_row(r, screen, [source, &consecutive](int x) {
        return consecutive[x / LANE_PIXELS] ? load_lanes(source + zoom_x_table[x])
                                            : gather_lanes(source, zoom_x_table + x);
      });
    } else {
      std::uint8_t pixels[FRAME_WIDTH];
      guarded_zoomed_row(row, pixels);
      compose_row(r, screen, [&pixels](int x) { return load_lanes(pixels + x); });
    }
  }
}

void scene2_compose_plain() {
  std::uint8_t* screen = pc::video_memory();
  for (int r = 0; r < FRAME_HEIGHT; ++r) {
    std::uint8_t pixels[FRAME_WIDTH];
    guarded_zoomed_row(zoom_y_table[r], pixels);
    for (int x = 0; x < FRAME_WIDTH; x += 4) {
      const int o = r * FRAME_WIDTH + x;
      const std::uint32_t w = average_packed(load_packed(pixels + x), load_packed(back_buffer + o));
      store_packed(back_buffer + o, w);
      store_packed(screen + o, w);
    }
  }
}

bool scene2_frame() {
  MainData& m = main_data;
  const std::uint16_t n = read_elapsed_steps();
  m.frame_steps = n;
  scene2_sway(n);
  render_object(back_buffer);
  scene2_cues();
  scene2_caption_anchor();
  if (m.scene2_mode == 0) {
    scene2_credits_caption();
    scene2_credits_zoom(n);
    scene2_credits_mapping();
  } else {
    scene2_title_zoom(n);
    scene2_title_mapping();
    scene2_title_caption();
  }
  wait_next_retrace();
  scene2_compose();
  turn_object(n);
  return sync_byte == CUE_END;
}

void scene2_hand_over() {
  MainData& m = main_data;
  // Scene 3 never writes screen rows 0, 1 and (before its refraction view) 199, and
  // shows row 2 only from its first frame on: they start black.
  std::uint8_t* screen = pc::video_memory();
  std::memset(screen, 0, 3 * FRAME_WIDTH);
  std::memset(screen + 199 * FRAME_WIDTH, 0, FRAME_WIDTH);
  // From here on scene 3 reads back_buffer and writes work_buffer.
  pc::disable_interrupts();
  if (sync_byte == CUE_END) sync_byte = CUE_END_SEEN;
  pc::enable_interrupts();
  m.caption_slot = 0;
  m.caption_first_char = 0;
  m.wobble_scale = 118;
  m.wobble_row_origin = 11800;
  m.wobble_col_origin = 4602;
  m.caption_anchor[7] = EIGHTH_CAPTION_LINE;
}

void scene_2() {
  while (!scene2_frame()) mark_frame_boundary(2);
  scene2_hand_over();
}

}  // namespace quib
