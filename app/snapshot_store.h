// Where a run's snapshots are kept and a later run finds the one to begin from:
// the user's cache folder (snapshot_cache.h) or memory (snapshot_memory.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/snapshot_file.h"
#include "app/start_point.h"
#include "pc/machine.h"
#include "program/show_state.h"

namespace quib::app {

// Where a snapshot is in the show.
struct SnapshotPlace {
  pc::machine_ns time;
  int scene;
  std::uint16_t song_order;  // the next song position
};

// Whether a snapshot there is taken before the show gets to `start` (see
// watch_for_start): a run from it meets the start point.
inline bool comes_before(const SnapshotPlace& place, const StartPoint& start) {
  switch (start.kind) {
    case StartPoint::Kind::scene: return place.scene < start.number;
    case StartPoint::Kind::order: return place.song_order <= start.number;  // position N not begun
    case StartPoint::Kind::time: return place.time < start.number * pc::NS_PER_MS;
    case StartPoint::Kind::retrace: return place.time < pc::retrace_start(start.number);
    // A retrace earlier: the row watch hears the player's position before it counts.
    case StartPoint::Kind::next_row: return place.time < pc::retrace_start(start.number - 1);
  }
  return false;
}

// Puts `snapshot` back into a run that has done its start-up: the resume hook's
// work (program/show_state.h). All or nothing: the program's part is checked
// first, then the machine's is checked and applied, and only then the program's
// applied (it cannot fail after its check). The scene to go on in, or 0 with a
// one-line `error` and the run unchanged, going from the start, for a snapshot
// that does not fit.
inline int put_back(const ShowSnapshot& snapshot, pc::Machine& machine, std::string& error) {
  if (!check_program_state(snapshot.program, error)) return 0;
  if (!machine.restore_state(snapshot.machine, error)) return 0;
  return restore_program_state(snapshot.program, error);
}

inline int put_back(const ShowSnapshot& snapshot, pc::Machine& machine) {
  std::string error;
  return put_back(snapshot, machine, error);
}

class SnapshotStore {
 public:
  virtual ~SnapshotStore() = default;
  // The newest snapshot taken before the show gets to `start`, if it is newer
  // than machine time `newer_than`.
  virtual std::optional<ShowSnapshot> before(const StartPoint& start, pc::machine_ns newer_than = -1) = 0;
  // Whether one at machine time `time` is kept already.
  virtual bool has(pc::machine_ns time) = 0;
  virtual void store(ShowSnapshot snapshot) = 0;
  // The one at machine time `time` would not restore (`why`): it is let go, so that
  // no later run tries it again.
  virtual void discard(pc::machine_ns time, const std::string& why) = 0;
  // Each scene's first snapshot's time: where the scene begins, to a frame.
  virtual std::map<int, pc::machine_ns> scene_starts() = 0;
};

}  // namespace quib::app
