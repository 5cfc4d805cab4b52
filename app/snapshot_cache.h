// Snapshots kept in the user's cache folder, $XDG_CACHE_HOME/quib/ (else
// ~/.cache/quib/), one folder per build and per sound card or none, one file per
// snapshot named by its machine time. Runs add to it as they pass frame boundaries
// worth keeping; --start-at begins from the newest one before its start point.
//
// The cache only ever costs speed: a folder that cannot be made or written, a file
// that cannot be read, is said once on standard error and the run goes on; a
// damaged or foreign file is removed, with one line.
//
// It keeps itself small (cache_upkeep.h), on the writer thread, so a run never waits
// for it: before a run's first file, the folders other builds have left; and past
// CACHE_BUDGET the snapshots used longest ago. A file's modification time is its
// last use: set when it is written and again when a run begins from it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "app/snapshot_store.h"

namespace quib::app {

// --clear-cache: removes every build's snapshot folders (what is quib's own in them,
// cache_upkeep.h) and says on one line what it freed; the exit code.
int clear_snapshot_cache();

class SnapshotCache : public SnapshotStore {
 public:
  explicit SnapshotCache(bool card);
  // The one cache of this process's runs with the card, or without.
  static SnapshotCache& for_runs(bool card);
  ~SnapshotCache() override;  // after the last file is written
  SnapshotCache(const SnapshotCache&) = delete;
  SnapshotCache& operator=(const SnapshotCache&) = delete;

  bool usable() const { return !folder_.empty(); }
  const std::filesystem::path& folder() const { return folder_; }

  std::optional<ShowSnapshot> before(const StartPoint& start, pc::machine_ns newer_than = -1) override;
  std::map<int, pc::machine_ns> scene_starts() override;
  bool has(pc::machine_ns time) override;
  // Kept, written beside the run.
  void store(ShowSnapshot snapshot) override;
  // Removes its file, with one line.
  void discard(pc::machine_ns time, const std::string& why) override;

 private:
  std::filesystem::path file_for(const SnapshotPlace& place) const;  // its name says where it is
  void write_files();
  // The bytes written, or 0.
  std::uint64_t write_file(const ShowSnapshot& snapshot);
  // On the writer thread: the cache's bytes of this build after holding them to
  // the budget.
  std::uint64_t keep_small();
  void warn_once(const std::string& line);

  std::filesystem::path folder_;
  bool card_;
  std::map<pc::machine_ns, SnapshotPlace> kept_;  // the files there, by machine time
  std::set<pc::machine_ns> occupied_;             // names something else holds: never read, never written
  bool warned_ = false;

  // The writer thread's alone: what this build's folders hold, as far as it knows
  // (another run may add to them), once it has looked.
  std::optional<std::uint64_t> cache_bytes_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ShowSnapshot> to_write_;
  bool closing_ = false;
  std::thread writer_;
};

}  // namespace quib::app
