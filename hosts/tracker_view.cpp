/*
 * Lays the music's state out as a grid of character cells and repaints only what differs from the
 * last draw. draw() has compose() fill wanted_, compares it with drawn_, paints the changed cells
 * into pixels_ and returns a mask with one bit for each line touched, so that a caller can upload
 * just those. The level bars are not cells: they are painted straight into a line that the text
 * leaves blank, and are compared by width and heard flag.
 */
#include "hosts/tracker_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hosts/text_font.h"

namespace pc {

namespace {

// The view's colours, R, G, B, A.
enum Colour : std::uint8_t {
  PAPER,
  PAPER_PLAYING,  // the playing row
  INK_TEXT,
  INK_DIM,
  INK_NOTE,
  INK_SAMPLE,
  INK_EFFECT,
  INK_CUE,  // the module's sync effects, ECx and EDx
  INK_TITLE,
  BAR,
  BAR_EMPTY,
  BAR_UNHEARD,
  COLOURS
};
// Indexed by Colour, so the entries must stay in the enum's order.
constexpr std::uint8_t PALETTE[COLOURS][4] = {
    {12, 14, 28, 232},    {44, 48, 104, 240},   {200, 204, 216, 255}, {100, 104, 124, 255},
    {244, 244, 244, 255}, {110, 200, 230, 255}, {230, 200, 100, 255}, {255, 110, 200, 255},
    {140, 220, 140, 255}, {90, 210, 110, 255},  {40, 44, 60, 220},    {150, 90, 90, 255},
};

// Where things are, in character cells of 8 x 16 pixels.
static_assert(TrackerView::LINE_HEIGHT == TEXT_GLYPH_HEIGHT);
constexpr int LINE_POSITION = 0;
constexpr int LINE_SYNC = 1;
constexpr int LINE_SCENE = 2;
constexpr int LINE_CHANNELS = 4;
constexpr int LINE_BARS = 5;
constexpr int LINE_FIRST_ROW = 7;
constexpr int COLUMN_TIME = 44;
constexpr int COLUMN_FIRST_CHANNEL = 3;
constexpr int CHANNEL_COLUMNS = 12;  // "|C-2 01 C40 "
constexpr int BAR_COLUMNS = 10;
constexpr int BAR_WIDTH = BAR_COLUMNS * TEXT_GLYPH_WIDTH;
constexpr int BAR_TOP = 4;  // pixels into its line
constexpr int BAR_HEIGHT = 8;

// The sync effects: E with C or D in the parameter's high nibble.
constexpr int EFFECT_EXTENDED = 0xE;
bool is_cue(const TrackerViewState::Cell& cell) {
  return cell.effect == EFFECT_EXTENDED && (cell.parameter >> 4 == 0xC || cell.parameter >> 4 == 0xD);
}

constexpr char HEX[] = "0123456789ABCDEF";
constexpr const char* NOTE_NAMES[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

// The top 48 dB of the 12-bit log volume (8 halvings of 256 units).
constexpr int LEVEL_RANGE = 8 * 256;
constexpr int LOUDEST = 0xFFF;

}  // namespace

// The volume is logarithmic, so a linear map of its top 2,048 units gives equal bar lengths for
// equal steps in dB: 0xFFF gives 1.0, 0xBFF gives 0.5, and 0x7FF or less gives 0.0.
double channel_level(Gf1VoiceLevel voice) {
  if (!voice.playing) return 0.0;
  const int above_floor = voice.volume - (LOUDEST - LEVEL_RANGE);
  return std::clamp(static_cast<double>(above_floor) / LEVEL_RANGE, 0.0, 1.0);
}

TrackerView::TrackerView(Order order)
    : order_(order), pixels_(static_cast<std::size_t>(TRACKER_VIEW_WIDTH) * TRACKER_VIEW_HEIGHT) {}

// The word is built from bytes, so its order in memory is order_'s on either endianness. For bgra,
// red and blue change places: PAPER is stored as 28, 14, 12, 232.
std::uint32_t TrackerView::packed(std::uint8_t colour) const {
  const std::uint8_t* rgba = PALETTE[colour];
  const std::uint8_t bytes[4] = {rgba[order_ == Order::rgba ? 0 : 2], rgba[1], rgba[order_ == Order::rgba ? 2 : 0],
                                 rgba[3]};
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

// Text past the last column is dropped and never runs into the next line. The line must be below
// LINES and the column not negative.
void TrackerView::put(int line, int column, const char* text, std::uint8_t ink, std::uint8_t paper) {
  for (; *text != '\0' && column < COLUMNS; ++text, ++column) wanted_[line * COLUMNS + column] = {*text, ink, paper};
}

void TrackerView::compose(const TrackerViewState& s) {
  // Every cell is reset first, so text that the last state had and this one lacks counts as a
  // change and is painted over.
  wanted_.fill(Glyph{});
  char text[COLUMNS + 1];
  if (s.playing) {
    std::snprintf(text, sizeof text, "position %2d/%d  pattern %2d  row %2d  tick %d/%d  %d ticks/s", s.song_position,
                  s.song_positions, s.pattern, s.row, s.tick, s.speed, s.ticks_per_second);
    put(LINE_POSITION, 0, text, INK_TEXT, PAPER);
  } else {
    put(LINE_POSITION, 0, "the music has not begun", INK_DIM, PAPER);
  }
  std::snprintf(text, sizeof text, "sync %3d", s.sync_byte);
  put(LINE_SYNC, 0, text, INK_TEXT, PAPER);
  put(LINE_SYNC, 10, s.cue, INK_CUE, PAPER);
  std::snprintf(text, sizeof text, "machine %8.3f s  retrace %6lld", static_cast<double>(s.time) / NS_PER_SECOND,
                static_cast<long long>(s.retrace));
  put(LINE_SYNC, COLUMN_TIME, text, INK_DIM, PAPER);
  if (s.scene > 0) {
    // snprintf returns the uncut length even when the text did not fit, so column can pass the
    // right edge; put() then writes nothing.
    int column = std::snprintf(text, sizeof text, "scene %d %s", s.scene, s.scene_name);
    put(LINE_SCENE, 0, text, INK_TITLE, PAPER);
    for (int i = 0; i < s.scene_value_count && i < TRACKER_SCENE_VALUES; ++i) {
      const int n = std::snprintf(text, sizeof text, "  %s %d", s.scene_values[i].name, s.scene_values[i].value);
      put(LINE_SCENE, column, text, INK_TEXT, PAPER);
      column += n;
    }
  }
  for (int c = 0; c < TRACKER_CHANNELS; ++c) {
    // Bit c belongs to the channel printed as c + 1: with a mask of 2, ch2 is heard and ch1 is
    // muted.
    const bool heard = (s.heard_channels >> c & 1u) != 0;
    std::snprintf(text, sizeof text, "|ch%d%s", c + 1, heard ? "" : " muted");
    put(LINE_CHANNELS, COLUMN_FIRST_CHANNEL + c * CHANNEL_COLUMNS, text, heard ? INK_TEXT : INK_DIM, PAPER);
  }
  // Without a playing row there is nothing to centre the pattern on; the lines above are shown all
  // the same.
  if (!s.playing) return;
  // The playing row stays in the middle; rows outside the pattern are blank.
  for (int i = 0; i < TRACKER_ROWS; ++i) {
    const int row = s.row - TRACKER_ROWS / 2 + i;
    // The cells begin at pattern row first_row, not at row 0: with first_row 10, row 12 is
    // cells[2], and row 9 gives -1 and is skipped.
    const int at = row - s.first_row;
    if (at < 0 || at >= s.row_count) continue;
    const int line = LINE_FIRST_ROW + i;
    const std::uint8_t paper = row == s.row ? PAPER_PLAYING : PAPER;
    // The whole line gets its paper before any text, so the gaps between the columns are
    // highlighted too.
    for (int column = 0; column < COLUMNS; ++column) wanted_[line * COLUMNS + column].paper = paper;
    // Two digits, which hold for rows 0 to 99.
    const char number[] = {static_cast<char>('0' + row / 10), static_cast<char>('0' + row % 10), '\0'};
    put(line, 0, number, row == s.row ? INK_TEXT : INK_DIM, paper);
    for (int c = 0; c < TRACKER_CHANNELS; ++c) {
      const TrackerViewState::Cell& cell = s.cells[at][c];
      const int column = COLUMN_FIRST_CHANNEL + c * CHANNEL_COLUMNS;
      put(line, column, "|", INK_DIM, paper);
      // Notes count semitones from C-1: 25 is name 25 % 12 = 1 and octave 1 + 25 / 12 = 3, shown
      // as C#3. The range check also keeps a negative note out of the name table.
      if (cell.note >= 0 && cell.note < 36) {
        const char note[] = {NOTE_NAMES[cell.note % 12][0], NOTE_NAMES[cell.note % 12][1],
                             static_cast<char>('1' + cell.note / 12), '\0'};
        put(line, column + 1, note, INK_NOTE, paper);
      } else {
        put(line, column + 1, "---", INK_DIM, paper);
      }
      if (cell.sample > 0) {
        const char sample[] = {static_cast<char>('0' + cell.sample / 10 % 10),
                               static_cast<char>('0' + cell.sample % 10), '\0'};
        put(line, column + 5, sample, INK_SAMPLE, paper);
      } else {
        put(line, column + 5, "..", INK_DIM, paper);
      }
      // Effect 0 is blank only when its parameter is 0 as well: effect 0 with parameter 0x37 shows
      // as 037.
      if (cell.effect != 0 || cell.parameter != 0) {
        const char effect[] = {HEX[cell.effect & 15], HEX[cell.parameter >> 4 & 15], HEX[cell.parameter & 15], '\0'};
        put(line, column + 8, effect, is_cue(cell) ? INK_CUE : INK_EFFECT, paper);
      } else {
        put(line, column + 8, "...", INK_DIM, paper);
      }
    }
  }
}

// Paints paper as well as ink, so the glyph that was there needs no clearing.
void TrackerView::draw_glyph(int line, int column, Glyph glyph) {
  const TextGlyph& dots = text_glyph(static_cast<unsigned char>(glyph.code));
  const std::uint32_t ink = packed(glyph.ink);
  const std::uint32_t paper = packed(glyph.paper);
  std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(line * TEXT_GLYPH_HEIGHT) * TRACKER_VIEW_WIDTH +
                       column * TEXT_GLYPH_WIDTH;
  for (int y = 0; y < TEXT_GLYPH_HEIGHT; ++y, out += TRACKER_VIEW_WIDTH) {
    const unsigned bits = dots[static_cast<std::size_t>(y)];
    for (int x = 0; x < TEXT_GLYPH_WIDTH; ++x) out[x] = (bits >> (7 - x) & 1u) != 0 ? ink : paper;
  }
}

// Paints the filled part and the rest, so a shrinking bar wipes its old end. The width must lie
// between 0 and BAR_WIDTH, which draw() sees to.
void TrackerView::draw_bar(int channel, int width, bool heard) {
  const std::uint32_t full = packed(heard ? BAR : BAR_UNHEARD);
  const std::uint32_t empty = packed(BAR_EMPTY);
  // The 1 steps over the channel's "|": channel 1 starts at (3 + 1 + 12) * 8 = 128 pixels.
  const int x0 = (COLUMN_FIRST_CHANNEL + 1 + channel * CHANNEL_COLUMNS) * TEXT_GLYPH_WIDTH;
  for (int y = 0; y < BAR_HEIGHT; ++y) {
    std::uint32_t* out = pixels_.data() +
                         static_cast<std::size_t>(LINE_BARS * TEXT_GLYPH_HEIGHT + BAR_TOP + y) * TRACKER_VIEW_WIDTH +
                         x0;
    std::fill(out, out + width, full);
    std::fill(out + width, out + BAR_WIDTH, empty);
  }
}

TrackerView::ChangedLines TrackerView::draw(const TrackerViewState& state) {
  compose(state);
  ChangedLines lines = 0;
  const auto changed = [&lines](int line) { lines |= ChangedLines{1} << line; };
  for (int i = 0; i < COLUMNS * LINES; ++i) {
    // The first draw takes every cell, since drawn_ does not describe the buffer until then.
    if (!first_ && wanted_[i] == drawn_[i]) continue;
    draw_glyph(i / COLUMNS, i % COLUMNS, wanted_[i]);
    drawn_[i] = wanted_[i];
    changed(i / COLUMNS);
  }
  // Bars must follow the cells: the first draw paints blank glyphs over their line. Later draws
  // leave those cells alone, as they do not change.
  for (int c = 0; c < TRACKER_CHANNELS; ++c) {
    // Rounded to the nearest pixel: a level of 0.51 is 40.8 of 80, drawn as 41. Level changes too
    // small to move the width cost no repaint.
    const int width = static_cast<int>(std::clamp(state.levels[c], 0.0, 1.0) * BAR_WIDTH + 0.5);
    const bool heard = (state.heard_channels >> c & 1u) != 0;
    if (!first_ && width == bars_drawn_[c] && heard == bars_heard_[c]) continue;
    draw_bar(c, width, heard);
    bars_drawn_[c] = width;
    bars_heard_[c] = heard;
    changed(LINE_BARS);
  }
  // Cleared only here, because both loops above depend on it.
  first_ = false;
  return lines;
}

// Gives the view as it looks over black, each component scaled by its alpha: PAPER's red becomes
// 12 * 232 / 255 = 10.
std::vector<std::uint8_t> TrackerView::rgb() const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(TRACKER_VIEW_WIDTH) * TRACKER_VIEW_HEIGHT * 3);
  const std::uint8_t* in = pixels();
  const int red = order_ == Order::rgba ? 0 : 2;
  // Where red, green and blue lie in a pixel: 0, 1, 2 for rgba and 2, 1, 0 for bgra.
  const int from[3] = {red, 1, 2 - red};
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    for (int k = 0; k < 3; ++k) out[3 * i + k] = static_cast<std::uint8_t>(in[4 * i + from[k]] * in[4 * i + 3] / 255);
  return out;
}

}  // namespace pc
