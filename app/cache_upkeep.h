// Keeping the snapshot cache (snapshot_cache.h) small, and emptying it for
// --clear-cache. Only what is quib's own by its name is ever removed: snapshot
// folders right under the cache root ("<build hash>-card", "<build hash>-no-card"),
// and in them snapshot files and their temporaries; a folder goes only once nothing
// else is left in it. Nothing is reached through a symlink: each folder is opened
// from the one above it without following one, so a symlink planted in the cache is
// neither removed nor followed. (The root itself may be a symlink: that is where the
// user put the cache, and the runs write there too.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/snapshot_store.h"

namespace quib::app {

// The bytes of snapshots one build keeps, with the card and without together: a
// whole run of each writes about 33 MB, so the budget bites only after many joins
// and seeks at other moments have added their own.
inline constexpr std::uint64_t CACHE_BUDGET = 64'000'000;
// Past the budget the oldest go until this much is left, so that the next cut is
// some fifty snapshots away rather than at the next one.
inline constexpr std::uint64_t CACHE_AFTER_CUT = 56'000'000;
// Untouched for this long, a folder or temporary file is no running process's: a
// playing show writes a snapshot every few seconds. (One paused for longer loses its
// folder to another build's run, and only its speed at seeking back.)
inline constexpr std::int64_t CACHE_QUIET_NS = 5 * 60 * 1'000'000'000LL;

std::string snapshot_folder_name(std::uint64_t build, bool card);
// "<machine time>-<scene>-<next song position>.snap": a file's name says where its
// snapshot is, so that choosing one reads no other.
std::string snapshot_file_name(const SnapshotPlace& place);
// The place a snapshot file's name gives; nothing for any other name (only the
// exact form snapshot_file_name writes).
std::optional<SnapshotPlace> snapshot_place_of(const std::string& file_name);

struct CacheFreed {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Removes the snapshot folders of builds other than `build` that have been quiet
// for CACHE_QUIET_NS: their files, and the folder when nothing foreign is left.
// A folder that another build's run is using now is left for a later run.
CacheFreed remove_other_builds(const std::filesystem::path& root, std::uint64_t build);

// Holds `build`'s two folders to CACHE_BUDGET: removes their stale temporaries,
// and when the snapshots are past the budget, cuts them to CACHE_AFTER_CUT, the
// ones used longest ago first, each scene's first last. `dropping` hears of each
// snapshot (its folder's card, its time) just before it goes. The bytes left.
std::uint64_t hold_to_budget(const std::filesystem::path& root, std::uint64_t build,
                             const std::function<void(bool card, pc::machine_ns time)>& dropping);

// Marks a snapshot as used now, for hold_to_budget's order.
void mark_used(const std::filesystem::path& file);

// --clear-cache: every build's snapshot folders, then the root if it is left empty.
// What went is in `freed`. False, with a one-line `error`, when the root cannot be
// read or something of ours in it cannot be removed; an absent root is empty.
bool clear_cache(const std::filesystem::path& root, CacheFreed& freed, std::string& error);

}  // namespace quib::app
