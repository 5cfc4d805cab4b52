#include "app/snapshot_taker.h"

#include "program/show_events.h"
#include "program/show_state.h"

namespace quib::app {

SnapshotTaker::SnapshotTaker(ShowWatch& watch, SnapshotStore& store, bool card)
    : machine_(watch.machine()), store_(store), card_(card) {
  watch.on_frame_boundary([this](int scene) { at_boundary(scene); });
}

void SnapshotTaker::at_boundary(int scene) {
  const pc::machine_ns now = machine_.now();
  const int order = music_position().song_order;
  const bool due = scene != last_scene_ || order != last_order_ || now - last_time_ >= SNAPSHOT_EVERY;
  last_scene_ = scene;
  last_order_ = order;
  if (!due) return;
  last_time_ = now;
  if (store_.has(now)) return;
  ShowSnapshot s;
  s.time = now;
  s.scene = scene;
  s.song_order = static_cast<std::uint16_t>(order);
  s.card = card_;
  s.program = save_program_state(scene);
  machine_.save_state(s.machine);
  store_.store(std::move(s));
}

}  // namespace quib::app
