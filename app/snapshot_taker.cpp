#include "app/snapshot_taker.h"

#include "program/show_events.h"
#include "program/show_state.h"

namespace quib::app {

SnapshotTaker::SnapshotTaker(ShowWatch& watch, SnapshotStore& store, bool card, pc::machine_ns every)
    : machine_(watch.machine()), store_(store), card_(card), every_(every) {
  watch.on_frame_boundary([this](int scene) { at_boundary(scene); });
}

void SnapshotTaker::resumed_from(const ShowSnapshot& snapshot) {
  last_scene_ = snapshot.scene;
  last_order_ = snapshot.song_order;
  last_time_ = snapshot.time;
}

namespace {
// A song position's last row (song_row counts the rows played, up to 64): from
// there each boundary is held in case it is the last before the next position
// begins (a row lasts several frames).
constexpr int LAST_ROW = 64;
}  // namespace

void SnapshotTaker::take(int scene, int order, ShowSnapshot& s) const {
  s.time = machine_.now();
  s.scene = scene;
  s.song_order = static_cast<std::uint16_t>(order);
  s.card = card_;
  s.program = save_program_state(scene);
  // Into the room the last one left, if any: a few megabytes, taken often near the
  // end of song positions, would otherwise leave the heap in pieces.
  s.machine.clear();
  machine_.save_state(s.machine);
}

void SnapshotTaker::at_boundary(int scene) {
  const pc::machine_ns now = machine_.now();
  const MusicPosition music = music_position();
  const int order = music.song_order;
  if (order != last_order_ && held_ && held_->song_order == last_order_ && !store_.has(held_->time)) {
    store_.store(std::move(*held_));
    held_.reset();
  }
  if (music.song_row >= LAST_ROW) {
    if (!held_) held_.emplace();
    take(scene, order, *held_);
  } else {
    held_.reset();
  }
  const bool due = scene != last_scene_ || order != last_order_ || now - last_time_ >= every_;
  last_scene_ = scene;
  last_order_ = order;
  if (!due) return;
  last_time_ = now;
  if (store_.has(now)) return;
  ShowSnapshot s;
  take(scene, order, s);
  store_.store(std::move(s));
}

}  // namespace quib::app
