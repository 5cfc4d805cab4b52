#include "program/show_events.h"

#include <algorithm>
#include <initializer_list>

#include "core/main_data.h"
#include "fx2d/captions.h"
#include "music/music.h"
#include "music/music_data.h"
#include "music/tables.h"

namespace quib {

namespace {
scene_observer current_observer = nullptr;
frame_boundary_observer boundary_observer = nullptr;
// The scene the last mark named: the view's, kept here and nowhere in the show.
int marked_scene = 0;

// What each sync value does in the scene that reads it (0: in any scene). 3, 6 and,
// in scene 2, 8 are the scenes' own acknowledgements written back, not cues.
constexpr std::uint8_t SYNC_FROM_ED = 0x7F;  // EDx
struct CueName {
  std::uint8_t sync;
  int scene;
  const char* name;
};
constexpr CueName CUE_NAMES[] = {
    {0, 0, "EC0 half flash"},  {1, 0, "EC1 full flash"},   {2, 0, "EC2 caption"},     {3, 0, "caption seen"},
    {4, 1, "EC4 to credits"},  {4, 0, "EC4 credit"},       {5, 0, "EC5 title"},       {6, 0, "cue seen"},
    {7, 2, "EC7 to feedback"}, {7, 0, "EC7 feedback"},     {8, 2, "end seen"},        {8, 0, "EC8 quarter"},
    {9, 0, "EC9 half"},        {10, 0, "EC10 refraction"}, {11, 0, "EC11 no object"}, {SYNC_FROM_ED, 0, "EDx no note"},
};

// Scenes 4 and 5 read no cue: there a value is only the mark the module gave.
constexpr int FIRST_SCENE_READING_NO_CUE = 4;
constexpr const char* CUE_MARKS[] = {"EC0", "EC1", "EC2", "EC3", "EC4",  "EC5",
                                     "EC6", "EC7", "EC8", "EC9", "EC10", "EC11"};
constexpr const char* SCENE_NAMES[] = {"", "opening poem", "credits", "feedback", "landscape", "turntable"};

// A few of the scene's variables, by what they drive.
int read_scene_values(int scene, SceneValue* out) {
  const MainData& m = main_data;
  auto list = [out](std::initializer_list<SceneValue> values) {
    std::copy(values.begin(), values.end(), out);
    return static_cast<int>(values.size());
  };
  switch (scene) {
    case 1: return list({{"flash", m.flash_level}, {"strobe", m.strobe_phase}, {"caption", m.caption_slot / 2}});
    case 2: return list({{"title", m.scene2_mode}, {"zoom", m.zoom_factor}, {"caption", m.caption_slot / 2}});
    case 3: return list({{"state", m.scene3_state}, {"divisor", m.flash_divisor}, {"scale", m.wobble_scale}});
    case 4: return list({{"spin", m.spin_speed}, {"tilt", m.tilt_angle}, {"bob", m.bob_height}});
    case 5:
      return list(
          {{"mosaic", m.zoom_factor}, {"greeting", m.caption_first_char / GREETING_CELL_WIDTH}, {"bob", m.bob_height}});
    default: return 0;
  }
}

ViewCell read_cell(const std::uint8_t* cell) {
  // The sequencer's reading of a cell (music/sequencer.cpp), without its guards'
  // effects on the player: the view shows the bytes.
  ViewCell c;
  c.sample = static_cast<std::uint8_t>((cell[0] & 0xF0) | (cell[2] >> 4));
  c.period = static_cast<std::uint16_t>(((cell[0] & 0x0F) << 8) | cell[1]);
  c.effect = static_cast<std::uint8_t>(cell[2] & 0x0F);
  c.parameter = cell[3];
  if (c.period != 0 && c.period < NOTE_ENTRIES) c.note = static_cast<std::int8_t>(note_table[c.period]);
  return c;
}

}  // namespace

// Needs no interrupt guard: handlers run only inside pc:: calls, and none happens between these
// reads.
MusicPosition music_position() { return {song_order, song_row, sync_byte}; }

int song_positions() { return embedded_song_length(); }

const char* cue_name(std::uint8_t sync, int scene) {
  if (scene >= FIRST_SCENE_READING_NO_CUE) {
    if (sync < std::size(CUE_MARKS)) return CUE_MARKS[sync];
    return sync == SYNC_FROM_ED ? "EDx" : "";
  }
  for (const CueName& cue : CUE_NAMES)
    if (cue.sync == sync && (cue.scene == 0 || cue.scene == scene)) return cue.name;
  return "";
}

ShowView show_view() {
  const MusicData& d = music_data;
  ShowView view;
  view.sync_byte = sync_byte;
  view.scene = marked_scene;
  // Scene 3 begins on the EC7 that ends scene 2, whose acknowledgement (8) it finds:
  // until a cue of its own wakes it, an 8 is still scene 2's.
  const bool scene2_acknowledgement = marked_scene == 3 && main_data.scene3_state == 0;
  view.cue = cue_name(sync_byte, scene2_acknowledgement ? 2 : marked_scene);
  view.scene_name = SCENE_NAMES[marked_scene];
  view.scene_value_count = read_scene_values(marked_scene, view.scene_values);
  view.song_positions = d.song_length;
  // song_order and song_row name the next position and row: the playing ones are
  // one before. Before the first row (and right after a rewind) nothing plays.
  view.playing = d.pattern_block != nullptr && song_order > 0 && song_row > 0 && song_row <= ROWS_PER_PATTERN &&
                 song_order <= ORDER_ENTRIES;
  if (!view.playing) return view;
  view.song_position = song_order - 1;
  view.pattern = d.order_table[view.song_position];
  view.row = song_row - 1;
  view.speed = d.speed;
  view.tick = std::max(0, std::min(d.speed - d.tick_countdown, d.speed - 1));
  // tick_fraction is ticks per interrupt in 32 fraction bits, at 1000 interrupts a second.
  view.ticks_per_second = static_cast<int>((std::uint64_t{d.tick_fraction} * 1000 + (1u << 31)) >> 32);
  view.first_row = std::max(0, view.row - VIEW_ROWS_AROUND);
  const int last_row = std::min(ROWS_PER_PATTERN - 1, view.row + VIEW_ROWS_AROUND);
  view.row_count = last_row - view.first_row + 1;
  const int row_bytes = d.channel_count * CELL_BYTES;
  const int channels = std::min<int>(d.channel_count, VIEW_CHANNELS);
  const std::uint8_t* pattern = d.pattern_block + view.pattern * ROWS_PER_PATTERN * row_bytes;
  for (int i = 0; i < view.row_count; ++i)
    for (int c = 0; c < channels; ++c)
      view.cells[i][c] = read_cell(pattern + (view.first_row + i) * row_bytes + c * CELL_BYTES);
  return view;
}

void set_scene_observer(scene_observer observer) { current_observer = observer; }

void mark_scene_start(int scene) {
  marked_scene = scene;
  if (current_observer != nullptr) current_observer(scene);
}

void set_frame_boundary_observer(frame_boundary_observer observer) { boundary_observer = observer; }

void mark_frame_boundary(int scene) {
  marked_scene = scene;
  if (boundary_observer != nullptr) boundary_observer(scene);
}

}  // namespace quib
