#include "program/show_events.h"

#include "music/music.h"

namespace quib {

namespace {
scene_observer current_observer = nullptr;
}

MusicPosition music_position() { return {song_order, song_row, sync_byte}; }

int song_positions() { return embedded_song_length(); }

void set_scene_observer(scene_observer observer) { current_observer = observer; }

void mark_scene_start(int scene) {
  if (current_observer != nullptr) current_observer(scene);
}

}  // namespace quib
