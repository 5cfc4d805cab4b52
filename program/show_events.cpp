/*
 * Relays scene starts and frame boundaries to at most one observer each, and reads the music's
 * position from the player's own variables.
 */
#include "program/show_events.h"

#include "music/music.h"

namespace quib {

namespace {
scene_observer current_observer = nullptr;
frame_boundary_observer boundary_observer = nullptr;
}  // namespace

// Needs no interrupt guard: handlers run only inside pc:: calls, and none happens between these
// reads.
MusicPosition music_position() { return {song_order, song_row, sync_byte}; }

int song_positions() { return embedded_song_length(); }

void set_scene_observer(scene_observer observer) { current_observer = observer; }

void mark_scene_start(int scene) {
  if (current_observer != nullptr) current_observer(scene);
}

void set_frame_boundary_observer(frame_boundary_observer observer) { boundary_observer = observer; }

void mark_frame_boundary(int scene) {
  if (boundary_observer != nullptr) boundary_observer(scene);
}

}  // namespace quib
