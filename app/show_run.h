// One run of the show as the command line asks for it (run_set_up.h): the cache
// keeps its snapshots, or memory when the cache folder cannot be used, and a run
// with a start point begins from the newest before it there (not with --timeline,
// whose file tells the whole run).
#pragma once

#include <map>
#include <string>

#include "app/options.h"
#include "app/run_set_up.h"
#include "app/snapshot_cache.h"
#include "app/snapshot_memory.h"

namespace quib::app {

// One line on standard error, "quib: ..."; the exit code of a refused run.
int fail(const std::string& message);

class ShowRun : public RunSetUp {
 public:
  // `nearby`: where the viewer may seek, memory for snapshots taken more often.
  ShowRun(pc::Host& shown, const Options& options, SnapshotStore* nearby = nullptr);

  // Each scene's start as far as the snapshot cache knows it.
  std::map<int, pc::machine_ns> snapshot_scene_starts() {
    return store() ? store()->scene_starts() : std::map<int, pc::machine_ns>{};
  }
};

}  // namespace quib::app
