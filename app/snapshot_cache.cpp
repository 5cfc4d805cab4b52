#include "app/snapshot_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/cache_file_io.h"
#include "app/cache_upkeep.h"

namespace quib::app {

namespace {

std::filesystem::path cache_root() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "quib";
  // The XDG rules say to ignore a relative one; the viewer hears of it once.
  static bool said = false;
  if (xdg != nullptr && xdg[0] != '\0' && !std::exchange(said, true))
    std::fprintf(stderr, "quib: XDG_CACHE_HOME ignored: not an absolute path ('%s')\n", xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".cache" / "quib";
  return {};
}

std::string files_and_megabytes(const CacheFreed& freed) {
  char megabytes[32];
  std::snprintf(megabytes, sizeof megabytes, "%.1f MB", static_cast<double>(freed.bytes) / 1e6);
  return std::to_string(freed.files) + (freed.files == 1 ? " file (" : " files (") + megabytes + ")";
}

}  // namespace

int clear_snapshot_cache() {
  const std::filesystem::path root = cache_root();
  if (root.empty()) {
    std::fprintf(stderr, "quib: no cache folder: neither XDG_CACHE_HOME nor HOME names one\n");
    return 2;
  }
  CacheFreed freed;
  std::string error;
  if (!clear_cache(root, freed, error)) {
    const std::string so_far = freed.files == 0 ? "" : "; freed " + files_and_megabytes(freed);
    std::fprintf(stderr, "quib: %s%s\n", error.c_str(), so_far.c_str());
    return 2;
  }
  if (freed.files == 0)
    std::printf("quib: nothing to clear in the snapshot cache %s\n", root.string().c_str());
  else
    std::printf("quib: freed %s from the snapshot cache %s\n", files_and_megabytes(freed).c_str(),
                root.string().c_str());
  return 0;
}

SnapshotCache::SnapshotCache(bool card) : card_(card) {
  const std::filesystem::path root = cache_root();
  if (root.empty()) return;
  const std::filesystem::path folder = root / snapshot_folder_name(build_id(), card);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    warn_once("cannot use the snapshot cache " + folder.string() + " (" + ec.message() + "); starting later is slower");
    return;
  }
  folder_ = folder;
  for (const auto& file : std::filesystem::directory_iterator(folder_, ec)) {
    const auto e = snapshot_place_of(file.path().filename().string());
    if (!e) continue;
    // Whatever else has a snapshot's name (a folder, a FIFO, a link) is left alone.
    if (file.symlink_status(ec).type() == std::filesystem::file_type::regular) {
      kept_[e->time] = *e;
      continue;
    }
    occupied_.insert(e->time);
    std::fprintf(stderr, "quib: skipped %s in the snapshot cache: not a regular file\n", file.path().c_str());
  }
  writer_ = std::thread([this] { write_files(); });
}

SnapshotCache& SnapshotCache::for_runs(bool card) {
  if (card) {
    static SnapshotCache with_card(true);
    return with_card;
  }
  static SnapshotCache without_card(false);
  return without_card;
}

SnapshotCache::~SnapshotCache() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

std::filesystem::path SnapshotCache::file_for(const SnapshotPlace& e) const { return folder_ / snapshot_file_name(e); }

void SnapshotCache::warn_once(const std::string& line) {
  if (warned_) return;
  warned_ = true;
  std::fprintf(stderr, "quib: %s\n", line.c_str());
}

std::optional<ShowSnapshot> SnapshotCache::before(const StartPoint& start, pc::machine_ns newer_than) {
  std::lock_guard lock(mutex_);
  // The newest that comes before the start; one that cannot be read is removed
  // and the next older one tried.
  for (auto it = kept_.rbegin(); it != kept_.rend() && it->first > newer_than;) {
    const SnapshotPlace e = it->second;
    if (!comes_before(e, start)) {
      ++it;
      continue;
    }
    // Still on its way to the folder: as it is.
    for (const ShowSnapshot& waiting : to_write_)
      if (waiting.time == e.time) return waiting;
    const std::filesystem::path file = file_for(e);
    std::vector<std::uint8_t> bytes;
    std::string error;
    std::error_code ec;
    if (!read_cache_file(file, bytes, error)) {
      // Gone to keep the cache small, by this run or another: nothing to say.
      // Something else in its place stays where it is, unread.
      if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        std::fprintf(stderr, "quib: skipped %s in the snapshot cache: %s\n", file.c_str(), error.c_str());
        occupied_.insert(e.time);
      }
      it = decltype(it)(kept_.erase(std::next(it).base()));
      continue;
    }
    auto snapshot = decode_snapshot(bytes, error);
    if (snapshot && snapshot->time == e.time && snapshot->scene == e.scene && snapshot->song_order == e.song_order &&
        snapshot->card == card_) {
      mark_used(file);
      return snapshot;
    }
    std::fprintf(stderr, "quib: removed %s from the snapshot cache: %s\n", file.string().c_str(),
                 snapshot ? "not the snapshot its name says" : error.c_str());
    std::filesystem::remove(file, ec);
    it = decltype(it)(kept_.erase(std::next(it).base()));
  }
  return std::nullopt;
}

std::map<int, pc::machine_ns> SnapshotCache::scene_starts() {
  std::lock_guard lock(mutex_);
  std::map<int, pc::machine_ns> starts;
  for (const auto& [time, entry] : kept_) starts.emplace(entry.scene, time);  // the earliest, in time order
  return starts;
}

bool SnapshotCache::has(pc::machine_ns time) {
  std::lock_guard lock(mutex_);
  return kept_.count(time) != 0 || occupied_.count(time) != 0;
}

void SnapshotCache::store(ShowSnapshot snapshot) {
  if (!usable()) return;
  {
    std::lock_guard lock(mutex_);
    // A second snapshot of the same time is dropped here. The place goes in before the file
    // exists, so `has` and `scene_starts` know it at once.
    if (!kept_.emplace(snapshot.time, SnapshotPlace{snapshot.time, snapshot.scene, snapshot.song_order}).second) return;
    to_write_.push_back(std::move(snapshot));
  }
  wake_.notify_one();
}

void SnapshotCache::discard(pc::machine_ns time, const std::string& why) {
  std::lock_guard lock(mutex_);
  const auto kept = kept_.find(time);
  if (kept == kept_.end()) return;
  const std::filesystem::path file = file_for(kept->second);
  kept_.erase(kept);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  std::fprintf(stderr, "quib: removed %s from the snapshot cache: %s\n", file.c_str(), why.c_str());
}

void SnapshotCache::write_files() {
  for (;;) {
    // Left at the front until its file is there, for `before` to find meanwhile (a
    // deque's elements stay where they are as others are added).
    const ShowSnapshot* next = nullptr;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !to_write_.empty(); });
      if (to_write_.empty()) return;
      next = &to_write_.front();
    }
    if (!cache_bytes_) cache_bytes_ = keep_small();
    *cache_bytes_ += write_file(*next);
    if (*cache_bytes_ > CACHE_BUDGET) cache_bytes_ = keep_small();
    std::lock_guard lock(mutex_);
    to_write_.pop_front();
  }
}

std::uint64_t SnapshotCache::keep_small() {
  const std::filesystem::path root = folder_.parent_path();
  // Once a process, before its first file: a new build's first run clears the old.
  static std::once_flag other_builds;
  std::call_once(other_builds, [&root] { remove_other_builds(root, build_id()); });
  return hold_to_budget(root, build_id(), [this](bool card, pc::machine_ns time) {
    if (card != card_) return;
    std::lock_guard lock(mutex_);
    kept_.erase(time);
  });
}

std::uint64_t SnapshotCache::write_file(const ShowSnapshot& s) {
  const std::vector<std::uint8_t> bytes = encode_snapshot(s);
  // Under a temporary name, then renamed: another run reading the folder meanwhile
  // never sees half a file.
  const std::filesystem::path file = file_for(SnapshotPlace{s.time, s.scene, s.song_order});
  const std::filesystem::path part = file.string() + ".part" + std::to_string(::getpid());
  std::error_code ec;
  std::string error;
  bool written = write_new_cache_file(part, bytes, error);
  if (!written) {
    // The folder is made anew if it went: another build's run takes a folder left
    // quiet for minutes (a long pause) for one nobody uses. Something already under
    // the temporary's name (left by a process of this number that was killed, or
    // planted) is taken away: a link as a link, never what it points to.
    std::filesystem::create_directories(folder_, ec);
    std::filesystem::remove(part, ec);
    written = write_new_cache_file(part, bytes, error);
  }
  if (written) std::filesystem::rename(part, file, ec);
  if (!written || ec) {
    if (written) std::filesystem::remove(part, ec);
    std::lock_guard lock(mutex_);
    kept_.erase(s.time);
    warn_once("cannot write to the snapshot cache " + folder_.string() + "; starting later is slower");
    return 0;
  }
  return bytes.size();
}

}  // namespace quib::app
