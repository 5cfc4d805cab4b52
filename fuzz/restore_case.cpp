#include "fuzz/restore_case.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/snapshot_file.h"
#include "app/snapshot_store.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "program/show_events.h"
#include "program/show_state.h"
#include "program/startup.h"

namespace quib::fuzz {

namespace {

constexpr std::uint16_t CARD = 0x220;
constexpr pc::machine_ns SEED_EVERY = 10 * pc::NS_PER_SECOND;
// A taken snapshot runs on this long: every scene draws a few frames in it.
constexpr pc::machine_ns RUN_ON = 60 * pc::NS_PER_MS;
// And never longer than this, whatever its timer and retraces say.
constexpr pc::machine_ns LONGEST = 2 * pc::NS_PER_SECOND;

// Runs with no frames and no sound kept, and stops a run past `stop_at`.
class QuietHost : public pc::Host {
 public:
  struct Stop {};
  void paced(pc::Machine& machine, pc::machine_ns now) override {
    if (machine.gf1() != nullptr) machine.gf1()->drop_output();
    if (now > stop_at) throw Stop{};
  }
  void print(std::string_view) override {}
  pc::machine_ns stop_at = INT64_MAX;
};

pc::Machine* seeding = nullptr;
std::vector<app::ShowSnapshot>* seeds_taken = nullptr;

void take_seed(int scene) {
  const bool new_scene = seeds_taken->empty() || seeds_taken->back().scene != scene;
  if (!new_scene && seeding->now() < seeds_taken->back().time + SEED_EVERY) return;
  app::ShowSnapshot s;
  s.time = seeding->now();
  s.scene = scene;
  s.song_order = music_position().song_order;
  s.card = true;
  s.program = save_program_state(scene);
  seeding->save_state(s.machine);
  seeds_taken->push_back(std::move(s));
}

// Each scene's first frame boundary and one every 10 s, from one quiet run.
const std::vector<app::ShowSnapshot>& seeds() {
  static const std::vector<app::ShowSnapshot> taken = [] {
    std::vector<app::ShowSnapshot> all;
    QuietHost host;
    pc::Machine machine(host, pc::MachineConfig{CARD, false});
    seeding = &machine;
    seeds_taken = &all;
    set_frame_boundary_observer(take_seed);
    machine.run(&program_entry);
    set_frame_boundary_observer(nullptr);
    return all;
  }();
  return taken;
}

template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

// The case's snapshot: a seed with its header fields and parts changed.
app::ShowSnapshot changed_seed(const std::uint8_t* data, std::size_t size) {
  app::ShowSnapshot s = seeds()[take<std::uint8_t>(data, size) % seeds().size()];
  const auto fields = take<std::uint8_t>(data, size);
  if (fields & 1) s.time = take<std::int64_t>(data, size);
  if (fields & 2) s.scene = take<std::int8_t>(data, size);
  if (fields & 4) s.song_order = take<std::uint16_t>(data, size);
  if (fields & 8) s.card = !s.card;
  if (fields & 16) s.program.resize(take<std::uint16_t>(data, size) % (s.program.size() + 1));
  if (fields & 32) s.machine.resize(take<std::uint32_t>(data, size) % (s.machine.size() + 1));
  const std::size_t total = s.program.size() + s.machine.size();
  while (size > 0 && total > 0) {
    const std::size_t at = take<std::uint32_t>(data, size) % total;
    const auto flip = take<std::uint8_t>(data, size);
    std::uint8_t& byte = at < s.program.size() ? s.program[at] : s.machine[at - s.program.size()];
    byte = static_cast<std::uint8_t>(byte ^ flip);
  }
  return s;
}

}  // namespace

void run_restore_case(const std::uint8_t* data, std::size_t size) {
  // Through the file's bytes, as a run reads one from the cache.
  std::string error;
  const auto read = app::decode_snapshot(app::encode_snapshot(changed_seed(data, size)), error);
  if (!read) return;
  QuietHost host;
  pc::Machine machine(host, pc::MachineConfig{static_cast<std::uint16_t>(read->card ? CARD : 0), false});
  set_resume_hook([&] {
    const int scene = app::put_back(*read, machine, error);
    if (scene == 0) throw QuietHost::Stop{};  // refused: nothing more to see
    machine.schedule_key(machine.now() + RUN_ON, pc::SCAN_ESC);
    host.stop_at = machine.now() + LONGEST;
    return scene;
  });
  try {
    machine.run(&program_entry);
  } catch (const QuietHost::Stop&) {
  }
  set_resume_hook(nullptr);
}

}  // namespace quib::fuzz
