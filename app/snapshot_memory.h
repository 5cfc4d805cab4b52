// Snapshots kept in memory, for a host with no cache folder (the page). The
// machine's state is mostly what start-up put there and nothing changes after (the
// card's sample memory, the DOS arena): it is kept in chunks, and a chunk equal to
// the one before it at the same place is shared, so a snapshot costs about what
// changed. Past the budget every second snapshot goes, oldest first, but for the
// first of each scene.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "app/snapshot_store.h"

namespace quib::app {

class SnapshotMemory : public SnapshotStore {
 public:
  static constexpr std::size_t BUDGET = 64u << 20;
  static constexpr std::size_t CHUNK = 64u << 10;

  explicit SnapshotMemory(std::size_t budget = BUDGET) : budget_(budget) {}

  std::optional<ShowSnapshot> before(const StartPoint& start, pc::machine_ns newer_than = -1) override;
  bool has(pc::machine_ns time) override { return kept_.count(time) != 0; }
  void store(ShowSnapshot snapshot) override;
  void discard(pc::machine_ns time, const std::string& /*why*/) override { kept_.erase(time); }
  std::map<int, pc::machine_ns> scene_starts() override;

  std::size_t bytes() const;  // held, shared chunks once

 private:
  using Chunk = std::shared_ptr<const std::vector<std::uint8_t>>;
  struct Kept {
    ShowSnapshot place;  // all but the states, which are in chunks
    std::vector<Chunk> program, machine;
  };
  void thin_out();

  std::size_t budget_;
  std::map<pc::machine_ns, Kept> kept_;
};

}  // namespace quib::app
