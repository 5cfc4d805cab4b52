// Snapshots at frame boundaries: a run resumed from one, after a start-up of its
// own, shows every later frame and plays every later sample of the straight run
// (here for ten seconds after each moment, and to the end from the last;
// bench/snapshots_exact.sh checks thirty moments to the end, in fresh processes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hosts/fnv1a.h"
#include "pc/machine.h"
#include "program/show_events.h"
#include "program/show_state.h"
#include "program/startup.h"

namespace quib {
namespace {

constexpr std::uint16_t CARD = 0x220;

// Every retrace's hash and the chip's whole output of one run, up to `stop_at`.
class RecordingHost : public pc::Host {
 public:
  struct Stop {};
  explicit RecordingHost(pc::machine_ns stop = INT64_MAX) : stop_at(stop) {}
  bool wants_frames() const override { return true; }
  void frame(const pc::Snapshot& s) override {
    frames[s.index] = fnv1a(s.dac.data(), s.dac.size(), fnv1a(s.pixels.data(), s.pixels.size()));
  }
  void paced(pc::Machine& machine, pc::machine_ns now) override {
    take_sound(machine);
    if (now >= stop_at) throw Stop{};
  }
  void print(std::string_view) override {}
  void take_sound(pc::Machine& machine) {
    if (machine.gf1() == nullptr) return;
    machine.gf1()->advance(machine.now());
    machine.gf1()->take_output(sound);
  }
  pc::machine_ns stop_at;
  std::map<std::int64_t, std::uint64_t> frames;
  std::vector<std::int16_t> sound;
};

constexpr pc::machine_ns CHECKED = 10 * pc::NS_PER_SECOND;

struct Saved {
  pc::machine_ns at;  // the first frame boundary at or after this moment
  std::vector<std::uint8_t> program, machine;
  std::size_t sound_taken = 0;  // of the straight run's output, when it was saved
  bool taken = false;
};

// The frame-boundary observer is a plain function: it reaches the run here.
pc::Machine* running = nullptr;
RecordingHost* recording = nullptr;
std::vector<Saved>* to_save = nullptr;

void save_due(int scene) {
  for (Saved& s : *to_save) {
    if (s.taken || running->now() < s.at) continue;
    s.taken = true;
    s.program = save_program_state(scene);
    running->save_state(s.machine);
    s.sound_taken = recording->sound.size();
  }
}

// Moments across the show: every scene, the hand-overs, a caption, scene 3's states.
std::vector<Saved> moments() {
  std::vector<Saved> saved;
  for (const pc::machine_ns ms :
       {3'000, 14'540, 14'600, 26'000, 37'320, 52'000, 71'000, 82'800, 95'500, 105'560, 130'000, 155'000})
    saved.push_back({ms * pc::NS_PER_MS, {}, {}, 0, false});
  return saved;
}

TEST(Resume, FromEverySnapshotTheShowGoesOnAsTheStraightRun) {
  std::vector<Saved> saved = moments();
  RecordingHost straight;
  {
    pc::Machine machine(straight, pc::MachineConfig{CARD, false});
    running = &machine;
    recording = &straight;
    to_save = &saved;
    set_frame_boundary_observer(&save_due);
    machine.run(&program_entry);
    straight.take_sound(machine);
    set_frame_boundary_observer(nullptr);
  }
  for (const Saved& s : saved) {
    SCOPED_TRACE("resumed at " + std::to_string(s.at / pc::NS_PER_MS) + " ms");
    ASSERT_TRUE(s.taken);
    RecordingHost resumed(s.at + CHECKED);
    pc::Machine machine(resumed, pc::MachineConfig{CARD, false});
    std::string error;
    set_resume_hook([&] {
      if (!machine.restore_state(s.machine, error)) return 0;
      return restore_program_state(s.program, error);
    });
    bool to_the_end = true;
    try {
      machine.run(&program_entry);
      resumed.take_sound(machine);
    } catch (const RecordingHost::Stop&) {
      to_the_end = false;
    }
    ASSERT_EQ(error, "");
    ASSERT_FALSE(resumed.frames.empty());
    // From the first frame after the boundary to the end, the straight run's frames.
    const auto first = resumed.frames.begin()->first;
    EXPECT_GT(first, 0);
    if (to_the_end) {
      EXPECT_EQ(resumed.frames.rbegin()->first, straight.frames.rbegin()->first);
      EXPECT_EQ(s.sound_taken + resumed.sound.size(), straight.sound.size());
    }
    int differing = 0;
    for (const auto& [index, hash] : resumed.frames) differing += straight.frames.at(index) != hash;
    EXPECT_EQ(differing, 0) << "of " << resumed.frames.size() << " frames from retrace " << first;
    ASSERT_LE(s.sound_taken + resumed.sound.size(), straight.sound.size());
    EXPECT_TRUE(std::equal(resumed.sound.begin(), resumed.sound.end(),
                           straight.sound.begin() + static_cast<std::ptrdiff_t>(s.sound_taken)));
    if (!to_the_end) {
      EXPECT_GT(resumed.sound.size(), 2 * 30870 * 9u);  // the ten seconds' worth
    }
  }
}

TEST(Resume, AStateThatIsNotWholeIsRefusedAndChangesNothing) {
  const std::vector<std::uint8_t> state = save_program_state(3);
  std::string error;
  EXPECT_EQ(restore_program_state(state, error), 3);
  for (const auto& bad : {std::vector<std::uint8_t>(state.begin(), state.end() - 1), std::vector<std::uint8_t>{},
                          std::vector<std::uint8_t>(state.size(), 0)}) {
    error.clear();
    EXPECT_EQ(restore_program_state(bad, error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(save_program_state(3), state);
  }
}

}  // namespace
}  // namespace quib
