/*
 * Builds the tracker view's state from three sources: one reading of the show's view, the sound
 * card's voices and the frame's snapshot. show_view() is called once, so the fields taken from the
 * program all belong to the same reading.
 */
#include "app/tracker_feed.h"

#include <algorithm>

#include "program/show_events.h"

namespace quib::app {

pc::TrackerViewState tracker_view_state(pc::Machine& machine, const pc::Snapshot& snapshot) {
  // The loops below index both sides' arrays with one side's constants, so a size that differed
  // would run past the smaller array.
  static_assert(pc::TRACKER_CHANNELS == VIEW_CHANNELS && pc::TRACKER_ROWS == VIEW_ROWS &&
                pc::TRACKER_SCENE_VALUES == VIEW_SCENE_VALUES);
  const ShowView view = show_view();
  pc::TrackerViewState s;
  s.playing = view.playing;
  s.song_position = view.song_position;
  s.song_positions = view.song_positions;
  s.pattern = view.pattern;
  s.row = view.row;
  s.tick = view.tick;
  s.speed = view.speed;
  s.ticks_per_second = view.ticks_per_second;
  s.first_row = view.first_row;
  s.row_count = view.row_count;
  // Only row_count rows are filled; a reader of the cells must stop there too.
  for (int r = 0; r < view.row_count; ++r) {
    for (int c = 0; c < VIEW_CHANNELS; ++c) {
      const ViewCell& cell = view.cells[r][c];
      s.cells[r][c] = {cell.note, cell.sample, cell.effect, cell.parameter};
    }
  }
  s.sync_byte = view.sync_byte;
  s.cue = view.cue;
  s.scene = view.scene;
  s.scene_name = view.scene_name;
  s.scene_value_count = view.scene_value_count;
  for (int i = 0; i < view.scene_value_count; ++i)
    s.scene_values[i] = {view.scene_values[i].name, view.scene_values[i].value};
  // The player plays channel c on the card's voice c.
  if (pc::Gf1* card = machine.gf1()) {
    // Without a card, the levels and heard channels keep their initial values.
    for (int c = 0; c < pc::TRACKER_CHANNELS; ++c) s.levels[c] = pc::channel_level(card->voice_level(c));
    s.heard_channels = card->heard_voices();
  }
  s.time = snapshot.time;
  s.retrace = snapshot.index;
  return s;
}

}  // namespace quib::app
