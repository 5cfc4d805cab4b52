// The tracker view: what the music does, channel by channel, drawn as a tracker
// shows it. The pattern's rows around the playing one (six channels of note,
// sample, effect), a level bar a channel, the song position, pattern, row and tick,
// the sync value with the cue it stands for, the scene's state, and the machine
// time and retrace. Pure drawing: the picture is a fixed 640 x 400 image in the
// text font, four bytes a pixel, made from a TrackerViewState, which the run fills
// from what the show lets its watchers see and from the card's voices.
//
// A host calls draw() once a frame. Only the character cells and bars that changed
// since the last call are drawn again, so that a frame where the row stays costs a
// few glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/gf1_voice.h"
#include "pc/machine_time.h"

namespace pc {

inline constexpr int TRACKER_VIEW_WIDTH = 640;
inline constexpr int TRACKER_VIEW_HEIGHT = 400;
inline constexpr int TRACKER_CHANNELS = 6;
inline constexpr int TRACKER_ROWS = 17;  // the playing row and eight each side
inline constexpr int TRACKER_SCENE_VALUES = 4;

// What the view shows, in plain numbers and names.
struct TrackerViewState {
  struct Cell {
    int note = -1;  // 0..35 for C-1 .. B-3; -1: none
    int sample = 0;
    int effect = 0;
    int parameter = 0;
  };
  struct Value {
    const char* name = "";
    int value = 0;
  };
  bool playing = false;
  int song_position = 0, song_positions = 0, pattern = 0, row = 0, tick = 0, speed = 0, ticks_per_second = 0;
  int first_row = 0, row_count = 0;  // row first_row + i at cells[i]
  Cell cells[TRACKER_ROWS][TRACKER_CHANNELS] = {};
  int sync_byte = 0;
  const char* cue = "";
  int scene = 0;
  const char* scene_name = "";
  Value scene_values[TRACKER_SCENE_VALUES] = {};
  int scene_value_count = 0;
  double levels[TRACKER_CHANNELS] = {};  // 0..1, from channel_level
  std::uint32_t heard_channels = ~0u;    // bit c - 1 for channel c
  machine_ns time = 0;
  std::int64_t retrace = 0;
};

// A meter's reading of a card voice, 0..1: its volume over the top 48 dB of the
// chip's log scale (256 units a halving, 6 dB), nothing while it stands still.
double channel_level(Gf1VoiceLevel voice);

class TrackerView {
 public:
  static constexpr int COLUMNS = TRACKER_VIEW_WIDTH / 8;  // of the 8 x 16 text font
  static constexpr int LINE_HEIGHT = 16;
  static constexpr int LINES = TRACKER_VIEW_HEIGHT / LINE_HEIGHT;

  // The bytes of a pixel: R, G, B, A for image files and the page; B, G, R, A for a
  // window, whose surface holds each pixel as a little-endian 0xAARRGGBB word.
  enum class Order { rgba, bgra };
  explicit TrackerView(Order order = Order::rgba);

  // The lines of text a draw changed: bit l for line l, the LINE_HEIGHT rows of
  // pixels from row l x LINE_HEIGHT.
  using ChangedLines = std::uint32_t;
  static_assert(LINES <= 32);
  // Brings the picture up to `state`.
  ChangedLines draw(const TrackerViewState& state);

  // 640 x 400 pixels, four bytes each in the view's order, row by row. The
  // background is partly transparent, for drawing over a picture.
  const std::uint8_t* pixels() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
  // The same as RGB, as if over black, for PNG files.
  std::vector<std::uint8_t> rgb() const;

 private:
  // A character cell: its code and its colours (indexes into the view's palette).
  struct Glyph {
    char code = ' ';
    std::uint8_t ink = 0, paper = 0;
    bool operator==(const Glyph&) const = default;
  };
  void compose(const TrackerViewState& state);
  void put(int line, int column, const char* text, std::uint8_t ink, std::uint8_t paper);
  void draw_glyph(int line, int column, Glyph glyph);
  void draw_bar(int channel, int width, bool heard);

  std::uint32_t packed(std::uint8_t colour) const;

  Order order_;
  std::vector<std::uint32_t> pixels_;
  std::array<Glyph, COLUMNS * LINES> wanted_{}, drawn_{};
  std::array<int, TRACKER_CHANNELS> bars_drawn_{};
  std::array<bool, TRACKER_CHANNELS> bars_heard_{};
  bool first_ = true;
};

}  // namespace pc
