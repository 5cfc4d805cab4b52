// Snapshots kept in the user's cache folder, $XDG_CACHE_HOME/quib/ (else
// ~/.cache/quib/), one folder per build and per sound card or none, one file per
// snapshot named by its machine time. Runs add to it as they pass frame boundaries
// worth keeping; --start-at begins from the newest one before its start point.
//
// The cache only ever costs speed: a folder that cannot be made or written, a file
// that cannot be read, is said once on standard error and the run goes on; a
// damaged or foreign file is removed, with one line.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "app/snapshot_file.h"
#include "app/start_point.h"

namespace quib::app {

class SnapshotCache {
 public:
  explicit SnapshotCache(bool card);
  // The one cache of this process's runs with the card, or without.
  static SnapshotCache& for_runs(bool card);
  ~SnapshotCache();  // after the last file is written
  SnapshotCache(const SnapshotCache&) = delete;
  SnapshotCache& operator=(const SnapshotCache&) = delete;

  // What a file's name says of its snapshot.
  struct Entry {
    pc::machine_ns time;
    int scene;
    std::uint16_t song_order;
  };

  bool usable() const { return !folder_.empty(); }
  const std::filesystem::path& folder() const { return folder_; }

  // The newest snapshot taken before the show gets to `start` (see watch_for_start).
  std::optional<ShowSnapshot> before(const StartPoint& start);

  // Each scene's first snapshot's time: where the scene begins, to a frame.
  std::map<int, pc::machine_ns> scene_starts();

  // Whether a snapshot of machine time `time` is kept already.
  bool has(pc::machine_ns time);
  // Kept, written beside the run.
  void store(ShowSnapshot snapshot);

 private:
  std::filesystem::path file_for(const Entry& entry) const;
  void write_files();
  void warn_once(const std::string& line);

  std::filesystem::path folder_;
  bool card_;
  std::map<pc::machine_ns, Entry> kept_;  // the files there, by machine time
  bool warned_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<ShowSnapshot> to_write_;
  bool closing_ = false;
  std::thread writer_;
};

}  // namespace quib::app
