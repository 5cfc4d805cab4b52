#include "app/snapshot_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/fnv1a.h"

namespace quib::app {

namespace {

constexpr const char* SUFFIX = ".snap";

std::filesystem::path cache_root() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "quib";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".cache" / "quib";
  return {};
}

// A file's name says where its snapshot is: "<machine time>-<scene>-<next song
// position>.snap", so that choosing one reads no other.
std::string name_for(const SnapshotPlace& e) {
  return std::to_string(e.time) + "-" + std::to_string(e.scene) + "-" + std::to_string(e.song_order) + SUFFIX;
}

std::optional<SnapshotPlace> entry_of(const std::filesystem::path& file) {
  if (file.extension() != SUFFIX) return std::nullopt;
  long long time = -1;
  int scene = 0, order = -1;
  char end = 0;
  if (std::sscanf(file.stem().string().c_str(), "%lld-%d-%d%c", &time, &scene, &order, &end) != 3 || time < 0 ||
      scene < 1 || scene > 5 || order < 0 || order > 0xFFFF)
    return std::nullopt;
  return SnapshotPlace{time, scene, static_cast<std::uint16_t>(order)};
}

}  // namespace

int clear_snapshot_cache() {
  const std::filesystem::path root = cache_root();
  if (root.empty()) {
    std::fprintf(stderr, "quib: no cache folder: neither XDG_CACHE_HOME nor HOME names one\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  if (ec) {
    std::fprintf(stderr, "quib: cannot clear the snapshot cache %s (%s)\n", root.string().c_str(), ec.message().c_str());
    return 2;
  }
  std::printf("quib: cleared the snapshot cache %s\n", root.string().c_str());
  return 0;
}

SnapshotCache::SnapshotCache(bool card) : card_(card) {
  const std::filesystem::path root = cache_root();
  if (root.empty()) return;
  const std::filesystem::path folder = root / (hash_hex(build_id()) + (card ? "-card" : "-no-card"));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    warn_once("cannot use the snapshot cache " + folder.string() + " (" + ec.message() + "); starting later is slower");
    return;
  }
  folder_ = folder;
  for (const auto& file : std::filesystem::directory_iterator(folder_, ec))
    if (const auto e = entry_of(file.path())) kept_[e->time] = *e;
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

std::filesystem::path SnapshotCache::file_for(const SnapshotPlace& e) const { return folder_ / name_for(e); }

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
    const std::vector<std::uint8_t> bytes = read_whole_file(file.string());
    std::string error;
    auto snapshot = decode_snapshot(bytes, error);
    if (snapshot && snapshot->time == e.time && snapshot->scene == e.scene && snapshot->song_order == e.song_order &&
        snapshot->card == card_)
      return snapshot;
    std::fprintf(stderr, "quib: removed %s from the snapshot cache: %s\n", file.string().c_str(),
                 snapshot ? "not the snapshot its name says" : error.c_str());
    std::error_code ec;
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
  return kept_.count(time) != 0;
}

void SnapshotCache::store(ShowSnapshot snapshot) {
  if (!usable()) return;
  {
    std::lock_guard lock(mutex_);
    if (!kept_.emplace(snapshot.time, SnapshotPlace{snapshot.time, snapshot.scene, snapshot.song_order}).second) return;
    to_write_.push_back(std::move(snapshot));
  }
  wake_.notify_one();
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
    write_file(*next);
    std::lock_guard lock(mutex_);
    to_write_.pop_front();
  }
}

void SnapshotCache::write_file(const ShowSnapshot& s) {
  const std::vector<std::uint8_t> bytes = encode_snapshot(s);
  // Under a temporary name, then renamed: another run reading the folder meanwhile
  // never sees half a file.
  const std::filesystem::path file = file_for(SnapshotPlace{s.time, s.scene, s.song_order});
  const std::filesystem::path part = file.string() + ".part" + std::to_string(::getpid());
  std::ofstream out(part, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  std::error_code ec;
  if (!out) {
    std::filesystem::remove(part, ec);
    std::lock_guard lock(mutex_);
    kept_.erase(s.time);
    warn_once("cannot write to the snapshot cache " + folder_.string() + "; starting later is slower");
    return;
  }
  std::filesystem::rename(part, file, ec);
}

}  // namespace quib::app
