// One run of the show: a fresh machine behind the host that shows it, with the
// watch that the timeline and the start point use. With a start point the show
// runs unseen behind a skip-ahead host until it gets there, from the newest
// snapshot before it in the cache when there is one (not with --timeline, whose
// file tells the whole run). The run keeps snapshots in the cache as it goes, or
// in memory when the cache folder cannot be used.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/show_watch.h"
#include "app/snapshot_cache.h"
#include "app/snapshot_memory.h"
#include "app/snapshot_taker.h"
#include "hosts/skip_ahead_host.h"
#include "pc/machine.h"

namespace quib::app {

// One line on standard error, "quib: ..."; the exit code of a refused run.
int fail(const std::string& message);

// Esc on the emulated keyboard at machine time `at`, held as a finger holds it.
void press_esc(pc::Machine& machine, pc::machine_ns at);

class ShowRun {
 public:
  // `nearby`: where the viewer may seek, memory for snapshots taken more often.
  ShowRun(pc::Host& shown, const Options& options, SnapshotStore* nearby = nullptr);
  ~ShowRun();

  pc::Machine& machine() { return machine_; }
  ShowWatch& watch() { return watch_; }
  // The skip-ahead host while the show runs up to a start point; nothing without one.
  pc::SkipAheadHost* skip_ahead() { return skip_.get(); }

  // `joined` is called where the viewer joins: at once, or when the start point
  // comes (the shown host takes over just before).
  void on_join(std::function<void()> joined);
  // Runs the program to its end; its exit code.
  int run();
  // False when the show ended before the start point.
  bool joined() const { return !skip_ || skip_->reached(); }
  // Each scene's start as far as the snapshot cache knows it.
  std::map<int, pc::machine_ns> snapshot_scene_starts() {
    return store_ ? store_->scene_starts() : std::map<int, pc::machine_ns>{};
  }

 private:
  const Options& options_;
  std::unique_ptr<pc::SkipAheadHost> skip_;
  pc::Machine machine_;
  ShowWatch watch_;
  SnapshotStore* store_ = nullptr;
  std::unique_ptr<SnapshotTaker> taker_, nearby_taker_;
  std::optional<ShowSnapshot> resume_from_;

  // The resume hook's work: the scene to go on in, or 0 to go on from power-on.
  int resume();
  // The newest snapshot from the store to begin from (newer than machine time
  // `newer_than`), or none.
  std::optional<ShowSnapshot> snapshot_to_resume(pc::machine_ns newer_than = -1);
};

}  // namespace quib::app
