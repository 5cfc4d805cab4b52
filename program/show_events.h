// What a run of the show lets those who watch it see (the --timeline output, a
// start point, the tracker view): each scene as it begins, and where the music and
// the scenes stand whenever they ask. They read the program through this alone,
// and nothing in the show depends on them.
#pragma once

#include <cstdint>

namespace quib {

struct MusicPosition {
  std::uint16_t song_order;  // the next song position: N + 1 once position N has started
  std::uint16_t song_row;
  std::uint8_t sync_byte;  // the last cue the music gave
};

// As the player's interrupt left it.
MusicPosition music_position();

// Song positions in the music the program carries.
int song_positions();

// ---- What a watcher sees of the player and the scenes, as a tracker shows it ----

inline constexpr int VIEW_CHANNELS = 6;     // the module's channels, as a tracker numbers them 1 to 6
inline constexpr int VIEW_ROWS_AROUND = 8;  // rows shown before and after the playing one
inline constexpr int VIEW_ROWS = 2 * VIEW_ROWS_AROUND + 1;
inline constexpr int VIEW_SCENE_VALUES = 4;

// One cell of a pattern as the module holds it. The module's format has no volume
// column: the volume is the effect Cxx.
struct ViewCell {
  std::uint16_t period = 0;  // 0: no note
  std::int8_t note = -1;     // 0..35, C-1 to B-3 as trackers name them; -1 without a note
  std::uint8_t sample = 0;   // 1..31; 0 keeps the channel's sample
  std::uint8_t effect = 0;   // 0..15
  std::uint8_t parameter = 0;

  bool operator==(const ViewCell&) const = default;
};

// A value of the scene's own that a viewer would want, with its name.
struct SceneValue {
  const char* name = "";
  int value = 0;
};

struct ShowView {
  bool playing = false;  // a pattern plays: the module is loaded and the song has begun
  // The playing song position, its pattern and row (0..63), and the ticks into the
  // row of `speed` ticks, at `ticks_per_second` (the module's tempo is 5 / 2 of it).
  int song_position = 0;
  int song_positions = 0;
  int pattern = 0;
  int row = 0;
  int tick = 0;
  int speed = 0;
  int ticks_per_second = 0;
  // The pattern's rows row - 8 .. row + 8 as far as the pattern has them: row
  // first_row + i at cells[i], row_count of them.
  int first_row = 0;
  int row_count = 0;
  ViewCell cells[VIEW_ROWS][VIEW_CHANNELS] = {};
  std::uint8_t sync_byte = 0;
  const char* cue = "";  // what the sync value stands for in the scene, "" for a value no cue gives
  int scene = 0;         // the scene last begun; 0 until one begins in this process
  const char* scene_name = "";
  SceneValue scene_values[VIEW_SCENE_VALUES] = {};
  int scene_value_count = 0;
};

// Where the player and the scenes stand, read without changing anything.
ShowView show_view();

// What sync value `sync` stands for while scene `scene` runs: "EC7 feedback".
const char* cue_name(std::uint8_t sync, int scene);

// Called with the scene's number as it begins; nullptr for nobody.
using scene_observer = void (*)(int scene);
void set_scene_observer(scene_observer observer);

// The program's side: a scene begins.
void mark_scene_start(int scene);

// Called between two frames of a scene, with its number: where the whole state can
// be saved and a later run resumed (program/show_state.h). nullptr for nobody.
using frame_boundary_observer = void (*)(int scene);
void set_frame_boundary_observer(frame_boundary_observer observer);
// The program's side: a scene's frame is done and its next not begun.
void mark_frame_boundary(int scene);

}  // namespace quib
