// What every run of the show sets up, in the command line's runs and on the page
// alike: a fresh machine behind the host that shows it, the watch that the start
// point and the snapshots use, the takers that keep the run's snapshots, and, with
// a start point, the skip-ahead host the show runs unseen behind until it gets
// there, from the newest snapshot before it when there is one.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/show_watch.h"
#include "app/snapshot_store.h"
#include "app/snapshot_taker.h"
#include "app/start_point.h"
#include "hosts/skip_ahead_host.h"
#include "pc/machine.h"

namespace quib::app {

// Where the sound card answers: the program's probe finds it on its second try.
inline constexpr std::uint16_t CARD_BASE = 0x220;

// Esc on the emulated keyboard at machine time `at`, held as a finger holds it.
void press_esc(pc::Machine& machine, pc::machine_ns at);

struct RunPlan {
  bool card = true;  // the sound card is in the machine
  std::optional<StartPoint> start_at;
  // Where the run keeps its snapshots, one every `every` between the boundaries,
  // and the one it begins from is looked for; none: the run keeps none.
  SnapshotStore* store = nullptr;
  pc::machine_ns every = SNAPSHOT_EVERY;
  // Where the viewer may seek: memory for snapshots taken SNAPSHOT_NEARBY_EVERY,
  // begun from as well.
  SnapshotStore* nearby = nullptr;
  // Whether the run may begin from a snapshot (not when a whole run is to be told).
  bool resume = true;
  // The run keeps the sound from its start point on, its resampler primed with the
  // card's sound just before it (hosts/sound_grid.h): it begins from a snapshot at
  // least that far back, so that every such run gives the same sound.
  bool primes_sound = false;
};

class RunSetUp {
 public:
  RunSetUp(pc::Host& shown, const RunPlan& plan);
  ~RunSetUp();
  RunSetUp(const RunSetUp&) = delete;
  RunSetUp& operator=(const RunSetUp&) = delete;

  pc::Machine& machine() { return machine_; }
  ShowWatch& watch() { return watch_; }
  // The skip-ahead host while the show runs up to a start point; nothing without one.
  pc::SkipAheadHost* skip_ahead() { return skip_.get(); }

  // `joined` is called where the viewer joins: at once, or when the start point
  // comes (the shown host takes over just before).
  void on_join(std::function<void()> joined);
  // Runs the program to its end; its exit code. A run with a start point joins
  // there whether or not anybody asked to be told.
  int run();
  // False when the show ended before the start point.
  bool joined() const { return !skip_ || skip_->reached(); }
  // Whether the run went on from a snapshot instead of from power-on.
  bool resumed() const { return resumed_; }

 protected:
  SnapshotStore* store() const { return store_; }

 private:
  // The resume hook's work: the scene to go on in, or 0 to go on from power-on.
  int resume();
  // The newest snapshot of the store to begin from, if newer than machine time
  // `newer_than`.
  std::optional<ShowSnapshot> snapshot_to_resume(pc::machine_ns newer_than = -1) const;

  std::optional<StartPoint> start_at_;
  bool primes_sound_;
  std::unique_ptr<pc::SkipAheadHost> skip_;
  pc::Machine machine_;
  ShowWatch watch_;
  SnapshotStore* store_;
  std::unique_ptr<SnapshotTaker> taker_, nearby_taker_;
  std::optional<ShowSnapshot> resume_from_;
  bool resumed_ = false;
  bool join_watched_ = false;
};

}  // namespace quib::app
