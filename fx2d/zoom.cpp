#include "fx2d/zoom.h"

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/packed_pixels.h"
#include "core/tables.h"

namespace quib {

std::int16_t zoom_x_table[321];
std::uint16_t zoom_y_table[202];
std::uint16_t wobble_col_table[80];
std::uint16_t wobble_row_table[200];

void build_zoom_tables(std::int16_t f) {
  for (int i = 0; i <= 320; ++i) {
    // 16-bit product, arithmetic shift: rounds toward minus infinity.
    auto x = static_cast<std::int16_t>((static_cast<std::int16_t>(f * (i - 158)) >> 7) + 160);
    if (static_cast<std::uint16_t>(x) >= 320) x = 0;  // negative sources read as unsigned are huge too
    zoom_x_table[i] = x;
  }
  for (int j = 0; j <= 201; ++j) {
    const auto row = static_cast<std::int16_t>((static_cast<std::int16_t>(f * (j - 99)) >> 7) + 100);
    zoom_y_table[j] = static_cast<std::uint16_t>(row * 320);  // no clamp
  }
}

void zoom_picture() {
  for (int r = 0; r < FRAME_HEIGHT; ++r) {
    const std::uint16_t row = zoom_y_table[199 - r];
    for (int c = 0; c < FRAME_WIDTH; c += 4) {
      std::uint32_t w = 0;
      for (int k = 0; k < 4; ++k) {
        // The "+ 5" shifts the view five columns; offsets wrap at 64 KB.
        const auto source = static_cast<std::uint16_t>(row + zoom_x_table[320 - (c + k)] + 5);
        w |= static_cast<std::uint32_t>(back_buffer[source]) << (8 * k);
      }
      store_packed(picture + r * FRAME_WIDTH + c, w);
    }
  }
}

void zoom_picture_plain(std::int16_t f) {
  const auto zoomed = [f](int i, int centre, int to) {
    return static_cast<std::int16_t>((static_cast<std::int16_t>(f * (i - centre)) >> 7) + to);
  };
  for (int r = 0; r < FRAME_HEIGHT; ++r) {
    const auto row = static_cast<std::uint16_t>(zoomed(199 - r, 99, 100) * 320);
    for (int c = 0; c < FRAME_WIDTH; ++c) {
      std::int16_t x = zoomed(320 - c, 158, 160);
      if (static_cast<std::uint16_t>(x) >= 320) x = 0;
      picture[r * FRAME_WIDTH + c] = back_buffer[static_cast<std::uint16_t>(row + x + 5)];
    }
  }
}

std::uint16_t wobbled_offset_plain(int r, int d) {
  const MainData& m = main_data;
  // Entry k of a table: the origin k scale steps on, the phase k wave steps on (the
  // first entry reads the phase as it is).
  const auto wave = [](int phase, int step, int k) {
    return (wave_table[k == 0 ? phase : (phase + k * step) & 255] >> 4) - 8;
  };
  const int k = 79 - d, j = 199 - r;
  const auto a = static_cast<std::int16_t>(m.wobble_col_origin - k * m.wobble_scale);
  const auto b = static_cast<std::int16_t>(m.wobble_row_origin - j * m.wobble_scale);
  const int column = (a >> 5) + 160 + 320 * wave(m.wobble_col_phase, m.wobble_col_wave_step, k);
  const int row = ((b >> 7) + 100) * 320 + wave(m.wobble_row_phase, m.wobble_row_wave_step, j);
  return static_cast<std::uint16_t>(column + row);
}

void build_wobble_tables() {
  const MainData& m = main_data;
  std::int16_t a = m.wobble_col_origin;
  int p = m.wobble_col_phase;
  for (int k = 0; k < 80; ++k) {
    // The wave term is a whole number of rows, -8..7.
    const int rows = (wave_table[p] >> 4) - 8;
    wobble_col_table[k] = static_cast<std::uint16_t>((a >> 5) + 160 + 320 * rows);
    p = (p + m.wobble_col_wave_step) & 255;
    a = static_cast<std::int16_t>(a - m.wobble_scale);
  }
  std::int16_t b = m.wobble_row_origin;
  int q = m.wobble_row_phase;
  for (int j = 0; j < 200; ++j) {
    // The wave term is a horizontal shift of -8..7 pixels.
    const int shift = (wave_table[q] >> 4) - 8;
    wobble_row_table[j] = static_cast<std::uint16_t>(((b >> 7) + 100) * 320 + shift);
    q = (q + m.wobble_row_wave_step) & 255;
    b = static_cast<std::int16_t>(b - m.wobble_scale);
  }
}

}  // namespace quib
