#include "fx2d/captions.h"

#include "core/main_data.h"
#include "core/packed_pixels.h"
#include "fx2d/frame_words.h"

namespace quib {

const std::uint16_t caption_positions[CAPTION_POSITION_COUNT] = {
    9630,  22370, 32058, 47359, 20810, 36750, 51180, 27820,  // scene 1's captions 1 to 8
    12830, 23049, 13739, 20492, 20810, 14070, 22075,         // scene 2's captions 1 to 7
    25584,                                                   // scene 5, all its captions
};

namespace {

constexpr int GLYPH_ROWS = 17;
constexpr int GLYPH_COLUMNS = 15;
constexpr int GLYPH_BYTES = GLYPH_ROWS * GLYPH_COLUMNS;
constexpr int FONT_GLYPHS = 30;
constexpr int ROW_BYTES = 320;

// Glyph number of a character: A..Z are 0..25, then full stop, comma, exclamation
// mark. Any other code below 'A' is the glyph number itself (the captions hold none).
int glyph_of(char character) {
  const auto code = static_cast<unsigned char>(character);
  if (code >= 'A') return code - 'A';
  if (code == '.') return 26;
  if (code == ',') return 27;
  if (code == '!') return 28;
  return code;
}

// The glyph's bytes, or nullptr past the font's 30 glyphs: a deliberate guard, since
// the stored font ends there and the caption data never ask for more.
const std::uint8_t* glyph_bytes(int glyph) {
  if (glyph < 0 || glyph >= FONT_GLYPHS) return nullptr;
  return assets::font + glyph * GLYPH_BYTES;
}

bool is_narrow(int glyph) {
  for (int narrow : NARROW_GLYPHS)
    if (glyph == narrow) return true;
  return false;
}

std::uint16_t glyph_destination() {
  const MainData& m = main_data;
  return static_cast<std::uint16_t>(m.caption_line_base + m.caption_cursor);
}

// The writer moves the cursor back after a narrow glyph, so the next glyph starts
// 15 pixels after it instead of 30.
void step_back_if_narrow(int glyph) {
  if (is_narrow(glyph)) main_data.caption_cursor = static_cast<std::int16_t>(main_data.caption_cursor - 15);
}

std::uint16_t doubled(std::uint8_t b) { return static_cast<std::uint16_t>(b * 257); }

// Opaque glyph rows: `lines` screen rows per glyph row, each font byte two pixels.
void write_opaque(const std::uint8_t* bytes, std::uint16_t d, int lines, std::uint8_t* frame) {
  for (int row = 0; row < GLYPH_ROWS; ++row) {
    for (int line = 0; line < lines; ++line) {
      const auto start = static_cast<std::uint16_t>(d + (row * lines + line) * ROW_BYTES);
      for (int col = 0; col < GLYPH_COLUMNS; ++col)
        store16_at(frame, static_cast<std::uint16_t>(start + 2 * col), doubled(bytes[row * GLYPH_COLUMNS + col]));
    }
  }
}

}  // namespace

void draw_glyph(char character, std::uint8_t* frame) {
  if (character == ' ') return;
  const int glyph = glyph_of(character);
  const std::uint8_t* bytes = glyph_bytes(glyph);
  if (bytes == nullptr) return;
  const std::uint16_t d = glyph_destination();
  write_opaque(bytes, d, 1, frame);
  // The 18th row: 30 pixels of background below the glyph.
  const auto last = static_cast<std::uint16_t>(d + GLYPH_ROWS * ROW_BYTES);
  for (int col = 0; col < GLYPH_COLUMNS; ++col)
    store16_at(frame, static_cast<std::uint16_t>(last + 2 * col), doubled(GLYPH_BACKGROUND));
  step_back_if_narrow(glyph);
}

void blend_glyph(char character, std::uint8_t* frame) {
  if (character == ' ') return;
  const int glyph = glyph_of(character);
  const std::uint8_t* bytes = glyph_bytes(glyph);
  if (bytes == nullptr) return;
  const std::uint16_t d = glyph_destination();
  for (int row = 0; row < GLYPH_ROWS; ++row) {
    const auto start = static_cast<std::uint16_t>(d + row * ROW_BYTES);
    for (int col = 0; col < GLYPH_COLUMNS; ++col) {
      const auto o = static_cast<std::uint16_t>(start + 2 * col);
      // The two-pixel form of average_packed: one 16-bit addition (its carry out of
      // bit 15 lost), a shift, and the mask that clears the bit moved in from p1.
      const auto sum = static_cast<std::uint16_t>(load16_at(frame, o) + doubled(bytes[row * GLYPH_COLUMNS + col]));
      store16_at(frame, o, static_cast<std::uint16_t>((sum >> 1) & 0x7F7F));
    }
  }
  // The 18th row averaged with the background: four pixels at a time, the last two
  // as one 16-bit word (30 = 7 x 4 + 2).
  const auto last = static_cast<std::uint16_t>(d + GLYPH_ROWS * ROW_BYTES);
  for (int col = 0; col < 28; col += 4) {
    const auto o = static_cast<std::uint16_t>(last + col);
    store32_at(frame, o, average_packed(load32_at(frame, o), 0x20202020u));
  }
  const auto o = static_cast<std::uint16_t>(last + 28);
  const auto sum = static_cast<std::uint16_t>(load16_at(frame, o) + 0x2020);
  store16_at(frame, o, static_cast<std::uint16_t>((sum >> 1) & 0x7F7F));
  step_back_if_narrow(glyph);
}

void draw_glyph_large(char character, std::uint8_t* frame) {
  const int glyph = character == ' ' ? BLANK_GLYPH : glyph_of(character);
  const std::uint8_t* bytes = glyph_bytes(glyph);
  if (bytes == nullptr) return;
  // Each glyph row twice, so glyph rows lie 640 bytes apart; no background row.
  write_opaque(bytes, glyph_destination(), 2, frame);
  step_back_if_narrow(glyph);
}

void draw_caption(const char* text, int count, std::uint16_t anchor, glyph_writer writer, std::uint8_t* frame) {
  MainData& m = main_data;
  m.caption_line_base = anchor;
  m.caption_cursor = 0;
  for (int i = 0; i < count; ++i) {
    m.caption_cursor = static_cast<std::int16_t>(m.caption_cursor + 30);
    // 330 for the eleventh glyph of a line: 49 on a line 10879 bytes further on, that
    // is 34 rows down and one pixel left (34 * 320 - 1), so 18 pixels right of the
    // first glyph of the line above.
    if (m.caption_cursor > 303) {
      m.caption_cursor = 49;
      m.caption_line_base = static_cast<std::uint16_t>(m.caption_line_base + 10879);
    }
    writer(text[i], frame);
  }
}

}  // namespace quib
