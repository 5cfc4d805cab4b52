// What a run of the show lets those who watch it see (the --timeline output, a
// start point): each scene as it begins, and where the music stands whenever they
// ask. They read the program through this alone, and nothing in the show depends
// on them.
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
