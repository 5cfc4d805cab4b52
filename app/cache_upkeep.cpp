#include "app/cache_upkeep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <tuple>
#include <vector>

#include "hosts/fnv1a.h"

namespace quib::app {

namespace {

constexpr const char* SUFFIX = ".snap";
// A snapshot on its way into the folder: "<its file name>.part<process id>".
constexpr const char* PART = ".part";
constexpr std::size_t BUILD_DIGITS = 16;  // hash_hex's

std::int64_t ns_of(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; }

// The wall clock, as file times are compared.
std::int64_t wall_clock_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return ns_of(now);
}

bool all_digits(const std::string& s, std::size_t at_most) {
  return !s.empty() && s.size() <= at_most &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A folder open by descriptor. What is inside is named relative to it, so a folder
// swapped for a symlink after it was listed is not followed.
class OpenFolder {
 public:
  // The cache root, through a symlink if the user put one there.
  explicit OpenFolder(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), error_(fd_ < 0 ? errno : 0) {}
  // The folder `name` in `parent`; not open when `name` is a symlink.
  OpenFolder(const OpenFolder& parent, const std::string& name)
      : fd_(parent.is_open() ? ::openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                             : -1),
        error_(fd_ < 0 ? errno : 0) {}
  ~OpenFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int error() const { return error_; }

  struct Entry {
    std::string name;
    bool file = false;    // a regular file (a symlink is neither file nor folder)
    bool folder = false;  // a real folder
    std::uint64_t bytes = 0;
    std::int64_t modified = 0;  // wall clock, ns
  };
  std::vector<Entry> entries() const {
    std::vector<Entry> entries;
    if (!is_open()) return entries;
    // Opened anew for a read position of its own.
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (dir == nullptr) {
      if (listing >= 0) ::close(listing);
      return entries;
    }
    while (const dirent* d = ::readdir(dir)) {
      const std::string name = d->d_name;
      struct stat st {};
      if (name == "." || name == ".." || ::fstatat(fd_, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      entries.push_back(
          {name, S_ISREG(st.st_mode), S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size), ns_of(st.st_mtim)});
    }
    ::closedir(dir);
    return entries;
  }
  std::int64_t modified() const {
    struct stat st {};
    return is_open() && ::fstat(fd_, &st) == 0 ? ns_of(st.st_mtim) : 0;
  }
  // 0, else why not. (A name swapped for a symlink meanwhile loses the link only.)
  int remove_file(const std::string& name) const { return ::unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : errno; }
  // Refused while anything is left in it.
  int remove_folder(const std::string& name) const {
    return ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
  }

 private:
  int fd_;
  int error_;
};

// Which build's folder a name says, and whether with the card; nothing for any
// other name.
struct FolderOf {
  std::uint64_t build;
  bool card;
};

std::optional<FolderOf> snapshot_folder_of(const std::string& name) {
  if (name.size() <= BUILD_DIGITS) return std::nullopt;
  const std::string hex = name.substr(0, BUILD_DIGITS), rest = name.substr(BUILD_DIGITS);
  const bool is_hex =
      std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (!is_hex || (rest != "-card" && rest != "-no-card")) return std::nullopt;
  return FolderOf{std::stoull(hex, nullptr, 16), rest == "-card"};
}

bool is_temporary_name(const std::string& name) {
  const std::size_t at = name.rfind(PART);
  return at != std::string::npos && snapshot_place_of(name.substr(0, at)) &&
         all_digits(name.substr(at + std::strlen(PART)), 10);
}

// A file of ours in a snapshot folder.
struct OwnFile {
  OpenFolder::Entry entry;
  std::optional<SnapshotPlace> place;  // nothing for a temporary
};

std::vector<OwnFile> own_files(const std::vector<OpenFolder::Entry>& entries) {
  std::vector<OwnFile> files;
  for (const auto& entry : entries) {
    if (!entry.file) continue;
    if (const auto place = snapshot_place_of(entry.name))
      files.push_back({entry, place});
    else if (is_temporary_name(entry.name))
      files.push_back({entry, std::nullopt});
  }
  return files;
}

// Adds what went to `freed`; 0, else why the first that would not go did not.
int remove_files(const OpenFolder& folder, const std::vector<OwnFile>& files, CacheFreed& freed) {
  int failed = 0;
  for (const OwnFile& f : files) {
    if (const int why = folder.remove_file(f.entry.name); why != 0 && why != ENOENT) {
      if (failed == 0) failed = why;
    } else if (why == 0) {
      freed.files += 1;
      freed.bytes += f.entry.bytes;
    }
  }
  return failed;
}

// Past the budget the snapshots go in the order of their last use, oldest first,
// so what this run wrote or began from goes last (a window seeks back to them);
// each scene's first goes only after all the others, since the seek bar reads
// where each scene begins from them (ten files, 2 MB).
struct Held {
  bool card;
  OwnFile file;
  bool scene_start;
};

}  // namespace

std::string snapshot_folder_name(std::uint64_t build, bool card) {
  return hash_hex(build) + (card ? "-card" : "-no-card");
}

std::string snapshot_file_name(const SnapshotPlace& e) {
  return std::to_string(e.time) + "-" + std::to_string(e.scene) + "-" + std::to_string(e.song_order) + SUFFIX;
}

std::optional<SnapshotPlace> snapshot_place_of(const std::string& name) {
  const std::size_t suffix = std::strlen(SUFFIX);
  if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, SUFFIX) != 0) return std::nullopt;
  const std::string stem = name.substr(0, name.size() - suffix);
  const std::size_t first = stem.find('-');
  const std::size_t second = first == std::string::npos ? first : stem.find('-', first + 1);
  if (second == std::string::npos) return std::nullopt;
  const std::string time = stem.substr(0, first), scene = stem.substr(first + 1, second - first - 1),
                    order = stem.substr(second + 1);
  if (!all_digits(time, 18) || !all_digits(scene, 1) || !all_digits(order, 5)) return std::nullopt;
  const int scene_number = std::stoi(scene), order_number = std::stoi(order);
  if (scene_number < 1 || scene_number > 5 || order_number > 0xFFFF) return std::nullopt;
  const SnapshotPlace place{std::stoll(time), scene_number, static_cast<std::uint16_t>(order_number)};
  // One name for each place: "012-1-0.snap" is not ours.
  if (snapshot_file_name(place) != name) return std::nullopt;
  return place;
}

CacheFreed remove_other_builds(const std::filesystem::path& root, std::uint64_t build) {
  CacheFreed freed;
  const OpenFolder top(root);
  const std::int64_t quiet_since = wall_clock_ns() - CACHE_QUIET_NS;
  for (const auto& entry : top.entries()) {
    const auto of = snapshot_folder_of(entry.name);
    if (!entry.folder || !of || of->build == build) continue;
    const OpenFolder folder(top, entry.name);
    // In use when the folder or anything in it was written or used lately: such a
    // run's next file would fail, costing it speed, so its folder waits.
    const auto inside = folder.entries();
    std::int64_t last = folder.modified();
    for (const auto& e : inside) last = std::max(last, e.modified);
    if (!folder.is_open() || last >= quiet_since) continue;
    remove_files(folder, own_files(inside), freed);
    top.remove_folder(entry.name);
  }
  return freed;
}

std::uint64_t hold_to_budget(const std::filesystem::path& root, std::uint64_t build,
                             const std::function<void(bool card, pc::machine_ns time)>& dropping) {
  const OpenFolder top(root);
  const OpenFolder with_card(top, snapshot_folder_name(build, true));
  const OpenFolder without_card(top, snapshot_folder_name(build, false));
  const std::int64_t quiet_since = wall_clock_ns() - CACHE_QUIET_NS;
  std::uint64_t total = 0;
  std::vector<Held> held;
  for (const bool card : {true, false}) {
    const OpenFolder& folder = card ? with_card : without_card;
    std::map<int, pc::machine_ns> scene_starts;  // each scene's earliest
    std::vector<OwnFile> snapshots;
    for (OwnFile& f : own_files(folder.entries())) {
      // A temporary is being written, unless it is old: then its run stopped short.
      if (!f.place && f.entry.modified < quiet_since && folder.remove_file(f.entry.name) == 0) continue;
      total += f.entry.bytes;
      if (!f.place) continue;
      const auto [start, first] = scene_starts.emplace(f.place->scene, f.place->time);
      if (!first) start->second = std::min(start->second, f.place->time);
      snapshots.push_back(std::move(f));
    }
    for (OwnFile& f : snapshots) {
      const bool scene_start = scene_starts.at(f.place->scene) == f.place->time;
      held.push_back({card, std::move(f), scene_start});
    }
  }
  if (total <= CACHE_BUDGET) return total;
  std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
    return std::tie(a.scene_start, a.file.entry.modified, a.file.place->time) <
           std::tie(b.scene_start, b.file.entry.modified, b.file.place->time);
  });
  for (const Held& h : held) {
    if (total <= CACHE_AFTER_CUT) break;
    dropping(h.card, h.file.place->time);
    if ((h.card ? with_card : without_card).remove_file(h.file.entry.name) == 0) total -= h.file.entry.bytes;
  }
  return total;
}

void mark_used(const std::filesystem::path& file) {
  ::utimensat(AT_FDCWD, file.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);  // both times, now
}

bool clear_cache(const std::filesystem::path& root, CacheFreed& freed, std::string& error) {
  freed = {};
  const OpenFolder top(root);
  if (!top.is_open()) {
    if (top.error() == ENOENT) return true;
    error = "cannot read the snapshot cache " + root.string() + " (" + std::strerror(top.error()) + ")";
    return false;
  }
  int failed = 0;
  std::string failed_at;
  for (const auto& entry : top.entries()) {
    if (!entry.folder || !snapshot_folder_of(entry.name)) continue;
    const OpenFolder folder(top, entry.name);
    // (Gone, or swapped for something else, since it was listed: not ours now.)
    const int why = folder.is_open() ? remove_files(folder, own_files(folder.entries()), freed) : folder.error();
    if (why != 0 && why != ENOENT && why != ELOOP && why != ENOTDIR && failed == 0) {
      failed = why;
      failed_at = entry.name;
    }
    top.remove_folder(entry.name);
  }
  // The root too when nothing else is left in it (rmdir leaves a symlink there).
  if (top.entries().empty()) ::rmdir(root.c_str());
  if (failed != 0) {
    error = "cannot clear " + (root / failed_at).string() + " in the snapshot cache (" + std::strerror(failed) + ")";
    return false;
  }
  return true;
}

}  // namespace quib::app
