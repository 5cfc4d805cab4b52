#include "app/snapshot_cache.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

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

// A file name's machine time: digits then ".snap", nothing else.
std::optional<pc::machine_ns> time_of(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::string stem = file.stem().string();
  if (file.extension() != SUFFIX || stem.empty() || stem.size() > 18) return std::nullopt;
  for (const char c : stem)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(stem);
}

// Whether a snapshot comes before the show gets to `start`.
bool before_start(const ShowSnapshot& s, const StartPoint& start) {
  switch (start.kind) {
    case StartPoint::Kind::scene: return s.scene < start.number;
    case StartPoint::Kind::order: return s.song_order <= start.number;  // position N not begun
    case StartPoint::Kind::time: return s.time < start.number * pc::NS_PER_MS;
  }
  return false;
}

}  // namespace

SnapshotCache::SnapshotCache(bool card) : card_(card) {
  const std::filesystem::path root = cache_root();
  if (root.empty()) return;
  char build[17];
  std::snprintf(build, sizeof build, "%016llx", static_cast<unsigned long long>(build_id()));
  const std::filesystem::path folder = root / (std::string(build) + (card ? "-card" : "-no-card"));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    warn_once("cannot use the snapshot cache " + folder.string() + " (" + ec.message() + "); starting later is slower");
    return;
  }
  folder_ = folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
    if (const auto t = time_of(entry.path())) kept_.insert(*t);
  writer_ = std::thread([this] { write_files(); });
}

SnapshotCache::~SnapshotCache() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

std::filesystem::path SnapshotCache::file_for(pc::machine_ns time) const {
  return folder_ / (std::to_string(time) + SUFFIX);
}

void SnapshotCache::warn_once(const std::string& line) {
  if (warned_) return;
  warned_ = true;
  std::fprintf(stderr, "quib: %s\n", line.c_str());
}

std::optional<ShowSnapshot> SnapshotCache::before(const StartPoint& start) {
  std::lock_guard lock(mutex_);
  // Newest first; the times of scene and song-position starts are only known
  // inside the files, so each candidate is read until one comes before the start.
  for (auto it = kept_.rbegin(); it != kept_.rend();) {
    const pc::machine_ns time = *it;
    if (start.kind == StartPoint::Kind::time && time >= start.number * pc::NS_PER_MS) {
      ++it;
      continue;
    }
    const std::filesystem::path file = file_for(time);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto snapshot = decode_snapshot(bytes, error);
    if (!snapshot || snapshot->time != time || snapshot->card != card_) {
      std::fprintf(stderr, "quib: removed %s from the snapshot cache: %s\n", file.string().c_str(),
                   snapshot ? "not the snapshot its name says" : error.c_str());
      std::error_code ec;
      std::filesystem::remove(file, ec);
      it = decltype(it)(kept_.erase(std::next(it).base()));
      continue;
    }
    if (before_start(*snapshot, start)) return snapshot;
    ++it;
  }
  return std::nullopt;
}

bool SnapshotCache::has(pc::machine_ns time) {
  std::lock_guard lock(mutex_);
  return kept_.count(time) != 0;
}

void SnapshotCache::store(ShowSnapshot snapshot) {
  if (!usable()) return;
  {
    std::lock_guard lock(mutex_);
    if (!kept_.insert(snapshot.time).second) return;
    to_write_.push_back(std::move(snapshot));
  }
  wake_.notify_one();
}

void SnapshotCache::write_files() {
  for (;;) {
    ShowSnapshot s;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !to_write_.empty(); });
      if (to_write_.empty()) return;
      s = std::move(to_write_.front());
      to_write_.pop_front();
    }
    const std::vector<std::uint8_t> bytes = encode_snapshot(s);
    // Under a temporary name, then renamed: another run reading the folder meanwhile
    // never sees half a file.
    const std::filesystem::path file = file_for(s.time);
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
      continue;
    }
    std::filesystem::rename(part, file, ec);
  }
}

}  // namespace quib::app
