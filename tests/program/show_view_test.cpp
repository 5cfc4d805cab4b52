// What a watcher sees of the player and the scenes (show_view): at moments whose
// song position the module's timeline gives, the rows around the playing one hold
// the module's own cells, and the sync value, the cue and the scene agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "program/show_events.h"
#include "program/startup.h"
#include "tests/assets/module_cells.h"

namespace quib {
namespace {

constexpr std::uint16_t CARD = 0x220;

// The view as it stands at the end of the first wait from each moment on.
class ViewingHost : public pc::Host {
 public:
  struct Stop {};
  explicit ViewingHost(std::vector<pc::machine_ns> moments) : moments_(std::move(moments)) {}
  void paced(pc::Machine&, pc::machine_ns now) override {
    if (views.size() < moments_.size() && now >= moments_[views.size()]) views.push_back(show_view());
    if (views.size() == moments_.size()) throw Stop{};
  }
  void print(std::string_view) override {}
  std::vector<ShowView> views;

 private:
  std::vector<pc::machine_ns> moments_;
};

struct Moment {
  std::int64_t ms;
  int song_position, pattern, scene, speed, ticks_per_second;
  int sync;
  const char* cue;
};

// From the module's timeline: position 1 of scene 1 at 3.13 s, position 5 (scene 2)
// at 14.51 s, 13 (scene 3) at 37.27 s, 35 (scene 4) at 99.84 s, 53 (scene 5, the
// ending at speed 3) at 151.04 s.
// The cue: scene 1 turns a caption's 2 into 3 and flashes on EC1 and EC0; scene 2
// turns its cues into 6, and the EC7 that ends it into 8, which scene 3 finds;
// scenes 4 and 5 read none.
constexpr Moment MOMENTS[] = {{4'000, 1, 13, 1, 2, 45, 0, "EC0 half flash"},
                              {16'000, 5, 6, 2, 2, 45, 6, "cue seen"},
                              {38'500, 13, 0, 3, 2, 45, 8, "end seen"},
                              {101'000, 35, 10, 4, 2, 45, 5, "EC5"},
                              {152'000, 53, 19, 5, 3, 45, 5, "EC5"}};

std::vector<ShowView> views_at_moments() {
  std::vector<pc::machine_ns> times;
  for (const Moment& m : MOMENTS) times.push_back(m.ms * pc::NS_PER_MS);
  ViewingHost host(times);
  pc::Machine machine(host, pc::MachineConfig{CARD, false});
  try {
    machine.run(&program_entry);
  } catch (const ViewingHost::Stop&) {
  }
  return host.views;
}

TEST(ShowView, AtKnownMomentsHoldsThePositionTheSceneAndTheModulesCells) {
  const std::vector<ShowView> views = views_at_moments();
  ASSERT_EQ(views.size(), std::size(MOMENTS));
  for (std::size_t i = 0; i < views.size(); ++i) {
    const Moment& m = MOMENTS[i];
    const ShowView& v = views[i];
    SCOPED_TRACE("at " + std::to_string(m.ms) + " ms, row " + std::to_string(v.row));
    ASSERT_TRUE(v.playing);
    EXPECT_EQ(v.song_position, m.song_position);
    EXPECT_EQ(v.song_positions, 54);
    EXPECT_EQ(v.pattern, m.pattern);
    EXPECT_EQ(v.scene, m.scene);
    EXPECT_EQ(v.speed, m.speed);
    EXPECT_EQ(v.ticks_per_second, m.ticks_per_second);
    EXPECT_LT(v.tick, v.speed);
    EXPECT_STRNE(v.scene_name, "");
    EXPECT_GE(v.scene_value_count, 1);
    EXPECT_EQ(int{v.sync_byte}, m.sync);
    EXPECT_STREQ(v.cue, m.cue);
    // Eight rows each side of the playing one, cut at the pattern's ends.
    EXPECT_EQ(v.first_row, std::max(0, v.row - VIEW_ROWS_AROUND));
    EXPECT_EQ(v.first_row + v.row_count - 1, std::min(63, v.row + VIEW_ROWS_AROUND));
    for (int r = 0; r < v.row_count; ++r) {
      for (int c = 0; c < VIEW_CHANNELS; ++c) {
        const module_bytes::Cell want = module_bytes::cell(v.pattern, v.first_row + r, c);
        const ViewCell& got = v.cells[r][c];
        ASSERT_EQ(got.period, want.period) << "row " << v.first_row + r << " channel " << c + 1;
        ASSERT_EQ(got.sample, want.sample) << "row " << v.first_row + r << " channel " << c + 1;
        ASSERT_EQ(got.effect, want.effect) << "row " << v.first_row + r << " channel " << c + 1;
        ASSERT_EQ(got.parameter, want.param) << "row " << v.first_row + r << " channel " << c + 1;
        ASSERT_EQ(got.note >= 0, want.period != 0);
      }
    }
  }
}

TEST(ShowView, CueNamesFollowTheSceneThatReadsTheValue) {
  struct Case {
    std::uint8_t sync;
    int scene;
    const char* name;
  } cases[] = {{2, 1, "EC2 caption"},     {4, 1, "EC4 to credits"},  {4, 2, "EC4 credit"},
               {7, 2, "EC7 to feedback"}, {7, 3, "EC7 feedback"},    {8, 2, "end seen"},
               {8, 3, "EC8 quarter"},     {11, 3, "EC11 no object"}, {0x42, 3, ""}};
  for (const Case& c : cases) EXPECT_STREQ(cue_name(c.sync, c.scene), c.name) << int{c.sync} << " in " << c.scene;
}

}  // namespace
}  // namespace quib
