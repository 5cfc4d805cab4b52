// Frame steps, as the window and the page make them: each step is a seek that the
// seek plan turns into a start point, and a run from the newest snapshot in memory
// before it joins there. After any sequence of steps the frame shown must be the
// one a run from power-on shows at that retrace (tests/expected/frames.txt).
#include "app/seek_plan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/run_set_up.h"
#include "app/snapshot_memory.h"
#include "hosts/fnv1a.h"
#include "hosts/study_controls.h"
#include "pc/vga.h"

namespace quib::testing {
namespace {

using app::StartPoint;

// What a run that joins shows first.
struct Landing {
  std::int64_t retrace;
  pc::machine_ns time;
  std::uint64_t hash;  // the pixels, then the DAC
};

// Takes the joined run's first frame and ends the run at its next wait, as a live
// host holds a step's frame.
class LandingHost : public pc::Host {
 public:
  bool wants_frames() const override { return true; }
  void frame(const pc::Snapshot& s) override {
    if (!landed_) landed_ = Landing{s.index, s.time, fnv1a(s.dac.data(), s.dac.size(), fnv1a(s.pixels.data(), 64'000))};
  }
  void paced(pc::Machine& /*machine*/, pc::machine_ns /*now*/) override {
    if (landed_) throw *landed_;
  }

 private:
  std::optional<Landing> landed_;
};

// Line n (from 1) of frames.txt is retrace n's hash.
std::vector<std::string> expected_frames() {
  std::ifstream in(std::string(QUIB_SOURCE_DIR) + "/tests/expected/frames.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using Step = pc::FrameStep;

class Steps {
 public:
  // Runs the show to `start`, from the newest snapshot before it kept so far.
  Landing join(const StartPoint& start) {
    LandingHost host;
    app::RunSetUp run(host, {true, start, &memory_, app::SNAPSHOT_NEARBY_EVERY});
    map_.watch(run.watch(), [] {});
    run.on_join([] {});
    try {
      run.run();
    } catch (const Landing& landing) {
      return landing;
    }
    ADD_FAILURE() << "the show ended before " << start.text();
    return {};
  }
  // As the window and the page make each step.
  Landing step(Step step, const Landing& shown) {
    return join(map_.target(pc::step_seek(step, shown.retrace, shown.time)));
  }

 private:
  app::SnapshotMemory memory_;
  app::ShowMap map_;
};

struct StepCase {
  const char* name;
  int from;                 // the retrace shown when the steps begin
  std::vector<Step> steps;  // in order
  int ends_at;              // the retrace shown after the last
};

// Scene 2 begins at retrace 1020, scene 3 at 2615, song position 10 at 28.747 s
// (its first frame is retrace 2015), all from tests/expected/timeline.jsonl.
// In ascending order: each case's run-up goes on from the snapshots of the last.
const StepCase CASES[] = {
    {"back over scene 2's start", 1022, {Step::back, Step::back, Step::back}, 1019},
    {"forward into scene 2", 1018, {Step::forward, Step::forward, Step::forward}, 1021},
    {"mid scene 2, back and forth", 1500, {Step::back, Step::back, Step::forward, Step::back, Step::back}, 1497},
    {"a row on, onto song position 10", 2012, {Step::row_forward}, 2015},
    {"a row back and on again", 2015, {Step::row_back, Step::row_forward}, 2015},
    {"back over song position 10's start", 2016, {Step::back, Step::back}, 2014},
    {"just before scene 3", 2614, {Step::forward, Step::forward, Step::back, Step::back, Step::back}, 2613},
};

TEST(FrameSteps, EverySequenceOfStepsEndsOnTheFrameOfAFullRunAtThatRetrace) {
  const std::vector<std::string> frames = expected_frames();
  ASSERT_GT(frames.size(), 3000u);
  Steps steps;
  for (const StepCase& c : CASES) {
    SCOPED_TRACE(c.name);
    Landing shown = steps.join({StartPoint::Kind::retrace, c.from});
    ASSERT_EQ(shown.retrace, c.from);
    for (const Step step : c.steps) {
      const Landing before = shown;
      shown = steps.step(step, shown);
      EXPECT_EQ(hash_hex(shown.hash), frames.at(static_cast<std::size_t>(shown.retrace - 1)))
          << "retrace " << shown.retrace;
      // Each step moves the way it was asked, rows by more than one retrace.
      switch (step) {
        case Step::back: EXPECT_EQ(shown.retrace, before.retrace - 1); break;
        case Step::forward: EXPECT_EQ(shown.retrace, before.retrace + 1); break;
        case Step::row_back: EXPECT_LT(shown.retrace, before.retrace - 1); break;
        case Step::row_forward: EXPECT_GT(shown.retrace, before.retrace); break;
      }
    }
    EXPECT_EQ(shown.retrace, c.ends_at);
  }
}

}  // namespace
}  // namespace quib::testing
