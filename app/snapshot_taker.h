// Which frame boundaries of a run are kept as snapshots: the first after each scene
// start and each song position start, the last before each song position start
// (from which joining it is instant), and one every SNAPSHOT_EVERY of machine time
// in between (for a start at any time), or as often as the store is asked to.
#pragma once

#include <optional>

#include "app/show_watch.h"
#include "app/snapshot_store.h"

namespace quib::app {

inline constexpr pc::machine_ns SNAPSHOT_EVERY = 5 * pc::NS_PER_SECOND;
// Where the viewer seeks (the window, the page), kept in memory this often: a seek
// or a frame step then runs at most this much of the show unseen, a few
// milliseconds, so that a step back is on screen within a frame. Each costs about
// half a millisecond to keep.
inline constexpr pc::machine_ns SNAPSHOT_NEARBY_EVERY = pc::NS_PER_SECOND / 4;

class SnapshotTaker {
 public:
  // Watches `watch`'s run, storing into `store`; `card`: the run has the card.
  SnapshotTaker(ShowWatch& watch, SnapshotStore& store, bool card, pc::machine_ns every = SNAPSHOT_EVERY);
  // The run goes on from `snapshot`: its next boundaries are measured from there, so
  // the one after it is not taken for a scene's or a song position's first.
  void resumed_from(const ShowSnapshot& snapshot);

 private:
  void at_boundary(int scene);
  void take(int scene, int order, ShowSnapshot& into) const;

  pc::Machine& machine_;
  SnapshotStore& store_;
  bool card_;
  pc::machine_ns every_;
  int last_scene_ = 0;
  int last_order_ = -1;
  pc::machine_ns last_time_ = 0;
  // In a song position's last rows, the latest boundary, held until the next.
  std::optional<ShowSnapshot> held_;
};

}  // namespace quib::app
