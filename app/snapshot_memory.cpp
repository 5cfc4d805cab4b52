/*
 * Keeps snapshots in a map by machine time, their two states cut into reference-counted chunks.
 * `store` compares a new snapshot with its nearest earlier neighbour to share equal chunks, then
 * thins the map while it is over the budget. `before` joins the chunks of the one it picks into a
 * whole copy, so the caller's snapshot does not depend on what is dropped later.
 */
#include "app/snapshot_memory.h"

#include <algorithm>
#include <set>

namespace quib::app {

namespace {

using Chunk = std::shared_ptr<const std::vector<std::uint8_t>>;

// `bytes` in chunks, each shared with `previous`'s at the same place when equal.
std::vector<Chunk> in_chunks(const std::vector<std::uint8_t>& bytes, const std::vector<Chunk>* previous) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 0, k = 0; at < bytes.size(); at += SnapshotMemory::CHUNK, ++k) {
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + SnapshotMemory::CHUNK, bytes.size()));
    // The four-iterator form compares lengths as well, so a short last chunk never matches a full
    // one. 150000 bytes make chunks of 65536, 65536 and 18928.
    if (previous != nullptr && k < previous->size() &&
        std::equal(begin, end, (*previous)[k]->begin(), (*previous)[k]->end()))
      chunks.push_back((*previous)[k]);
    else
      chunks.push_back(std::make_shared<const std::vector<std::uint8_t>>(begin, end));
  }
  return chunks;
}

std::vector<std::uint8_t> joined(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> bytes;
  for (const Chunk& chunk : chunks) bytes.insert(bytes.end(), chunk->begin(), chunk->end());
  return bytes;
}

}  // namespace

std::optional<ShowSnapshot> SnapshotMemory::before(const StartPoint& start, pc::machine_ns newer_than) {
  for (auto it = kept_.rbegin(); it != kept_.rend() && it->first > newer_than; ++it) {
    const ShowSnapshot& s = it->second.place;
    if (!comes_before({s.time, s.scene, s.song_order}, start)) continue;
    ShowSnapshot whole = s;
    whole.program = joined(it->second.program);
    whole.machine = joined(it->second.machine);
    return whole;
  }
  return std::nullopt;
}

void SnapshotMemory::store(ShowSnapshot snapshot) {
  if (has(snapshot.time)) return;
  // Shared with the newest snapshot before it.
  const auto next = kept_.lower_bound(snapshot.time);
  // The time is not in the map yet, so `next` is the first later snapshot and the one before it
  // the newest earlier; at the beginning there is none to share with.
  const Kept* previous = next == kept_.begin() ? nullptr : &std::prev(next)->second;
  Kept kept;
  kept.program = in_chunks(snapshot.program, previous ? &previous->program : nullptr);
  kept.machine = in_chunks(snapshot.machine, previous ? &previous->machine : nullptr);
  // (Swapped out: assigning {} would keep their room.)
  std::vector<std::uint8_t>().swap(snapshot.program);
  std::vector<std::uint8_t>().swap(snapshot.machine);
  kept.place = std::move(snapshot);
  kept_.emplace(kept.place.time, std::move(kept));
  while (bytes() > budget_ && kept_.size() > 5) thin_out();
}

// One pass over the whole map, keeping and dropping by turns. Times 10, 20, 30, 40, 50 of one
// scene leave 10, 30, 50. A scene's first snapshot whose turn it is to go stays and uses up that
// turn, so the one after it stays too.
void SnapshotMemory::thin_out() {
  const auto starts = scene_starts();
  bool drop = false;
  for (auto it = kept_.begin(); it != kept_.end();) {
    const bool first_of_scene = starts.at(it->second.place.scene) == it->first;
    if (drop && !first_of_scene) {
      it = kept_.erase(it);
      drop = false;
    } else {
      drop = !drop;
      ++it;
    }
  }
}

std::map<int, pc::machine_ns> SnapshotMemory::scene_starts() {
  std::map<int, pc::machine_ns> starts;
  for (const auto& [time, kept] : kept_) starts.emplace(kept.place.scene, time);
  return starts;
}

std::size_t SnapshotMemory::bytes() const {
  // Chunks are told apart by address, so a shared one counts once; dropping a snapshot lowers the
  // total only by chunks no other snapshot holds.
  std::set<const std::vector<std::uint8_t>*> chunks;
  std::size_t total = 0;
  for (const auto& [time, kept] : kept_)
    for (const auto* part : {&kept.program, &kept.machine})
      for (const Chunk& chunk : *part)
        if (chunks.insert(chunk.get()).second) total += chunk->size();
  return total;
}

}  // namespace quib::app
