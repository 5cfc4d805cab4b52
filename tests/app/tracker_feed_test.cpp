// The tracker view as a run fills it at a frame: the frame's retrace and time, the
// channels heard, and each channel's level from the card's voice that plays it,
// which follows the module's notes. With QUIB_TEST_PICTURES=DIR the pictures are kept
// there, tracker_SCENE_RETRACE.png, to be looked at.
#include "app/tracker_feed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/png_writer.h"
#include "hosts/tracker_view.h"
#include "pc/machine.h"
#include "program/startup.h"
#include "tests/assets/module_cells.h"

namespace quib::app {
namespace {

constexpr std::uint16_t CARD = 0x220;
constexpr std::uint32_t CHANNELS_2_AND_4_MUTED = ~0b1010u;

struct Captured {
  pc::TrackerViewState state;
  pc::Snapshot snapshot;
};

// The view's state at the first retrace from each moment on.
class FeedingHost : public pc::Host {
 public:
  struct Stop {};
  explicit FeedingHost(std::vector<pc::machine_ns> moments) : moments_(std::move(moments)) {}
  bool wants_frames() const override { return true; }
  void frame(const pc::Snapshot& snapshot) override {
    if (captured.size() < moments_.size() && snapshot.time >= moments_[captured.size()])
      captured.push_back({tracker_view_state(*machine, snapshot), snapshot});
  }
  void paced(pc::Machine&, pc::machine_ns) override {
    if (captured.size() == moments_.size()) throw Stop{};
  }
  void print(std::string_view) override {}
  pc::Machine* machine = nullptr;
  std::vector<Captured> captured;

 private:
  std::vector<pc::machine_ns> moments_;
};

// The scene 1 poem, scene 3's refraction, scene 5's greetings.
constexpr std::int64_t MOMENTS_MS[] = {4'000, 61'000, 140'000};

std::vector<Captured> captured_at_moments() {
  std::vector<pc::machine_ns> times;
  for (const std::int64_t ms : MOMENTS_MS) times.push_back(ms * pc::NS_PER_MS);
  FeedingHost host(times);
  pc::Machine machine(host, pc::MachineConfig{CARD, false});
  machine.gf1()->set_heard_voices(CHANNELS_2_AND_4_MUTED);
  host.machine = &machine;
  try {
    machine.run(&program_entry);
  } catch (const FeedingHost::Stop&) {
  }
  return host.captured;
}

// Whether channel c sounds at `row` of the pattern, as the module has it: its last
// note on an earlier row of this pattern is of a sample that loops to its end (1
// or 2), and no C00 has silenced it since.
bool sounds_by_the_module(int pattern, int row, int channel) {
  for (int r = row; r >= 0; --r) {
    const module_bytes::Cell cell = module_bytes::cell(pattern, r, channel);
    if (cell.effect == 0xC && cell.param == 0) return false;
    if (r < row && cell.period != 0) return cell.sample == 1 || cell.sample == 2;
  }
  return false;
}

TEST(TrackerFeed, LevelsFollowTheModulesNotesAndTheFrameItsRetrace) {
  const std::vector<Captured> captured = captured_at_moments();
  ASSERT_EQ(captured.size(), std::size(MOMENTS_MS));
  int sounding = 0;
  for (const Captured& c : captured) {
    const pc::TrackerViewState& s = c.state;
    SCOPED_TRACE("retrace " + std::to_string(c.snapshot.index) + ", pattern " + std::to_string(s.pattern) + " row " +
                 std::to_string(s.row));
    ASSERT_TRUE(s.playing);
    EXPECT_EQ(s.retrace, c.snapshot.index);
    EXPECT_EQ(s.time, c.snapshot.time);
    EXPECT_EQ(s.heard_channels, CHANNELS_2_AND_4_MUTED);  // muted, the voices still play
    for (int ch = 0; ch < pc::TRACKER_CHANNELS; ++ch) {
      if (!sounds_by_the_module(s.pattern, s.row, ch)) continue;
      EXPECT_GT(s.levels[ch], 0.0) << "channel " << ch + 1;
      ++sounding;
    }
    const char* keep = std::getenv("QUIB_TEST_PICTURES");
    if (keep == nullptr) continue;
    pc::TrackerView view;
    view.draw(s);
    const std::string path =
        std::string(keep) + "/tracker_" + std::to_string(s.scene) + "_" + std::to_string(c.snapshot.index) + ".png";
    std::string error;
    EXPECT_TRUE(pc::write_png(path, view.rgb().data(), pc::TRACKER_VIEW_WIDTH, pc::TRACKER_VIEW_HEIGHT, error))
        << error;
  }
  EXPECT_GE(sounding, 3);  // the check above has looping notes to look at
}

}  // namespace
}  // namespace quib::app
