// The live window's frames on their way to the screen: the newest due frame, or the
// blend of those heard since the last picture, each by how long it was on screen.
#include "hosts/shown_frames.h"

#include <gtest/gtest.h>

namespace quib::testing {
namespace {

// Every pixel colour 1, whose red is the 6-bit `red`.
pc::Snapshot flat(pc::machine_ns time, std::uint8_t red) {
  pc::Snapshot snapshot;
  snapshot.time = time;
  snapshot.text_mode = false;
  snapshot.pixels.fill(1);
  snapshot.dac[3] = red;
  return snapshot;
}

TEST(ShownFrames, UnblendedTheNewestDueFrameIsShown) {
  pc::ShownFrames frames;
  frames.add(flat(100, 10));
  frames.add(flat(200, 20));
  frames.add(flat(300, 30));
  EXPECT_EQ(frames.until_next_due(40), 60);
  EXPECT_FALSE(frames.take_due(99));
  ASSERT_TRUE(frames.take_due(250));
  EXPECT_EQ(frames.shown().time, 200);
  EXPECT_FALSE(frames.any_shown());
  EXPECT_EQ(frames.make_picture(250)[0], 20 << 2 | 20 >> 4);
  EXPECT_TRUE(frames.any_shown());
}

TEST(ShownFrames, BlendedEachFrameCountsForHowLongItWasOnScreen) {
  pc::ShownFrames frames;
  frames.set_blending(true);
  frames.add(flat(0, 0));
  frames.add(flat(1'000, 63));
  ASSERT_TRUE(frames.take_due(4'000));
  // Black for 1000 ns, then white for 3000 ns: three quarters of 255.
  EXPECT_EQ(frames.make_picture(4'000)[0], 191);
}

TEST(ShownFrames, AfterASeekTheOldRunsFramesGoAndTheNewOnesWaitForTheirSound) {
  pc::ShownFrames frames;
  frames.add(flat(100, 10));
  frames.begin_again();
  EXPECT_FALSE(frames.take_due(1'000));
  frames.add(flat(5'000, 20));
  EXPECT_FALSE(frames.take_due(4'999));
  ASSERT_TRUE(frames.take_due(5'000));
  EXPECT_TRUE(frames.landed());
  EXPECT_FALSE(frames.landed());
}

}  // namespace
}  // namespace quib::testing
