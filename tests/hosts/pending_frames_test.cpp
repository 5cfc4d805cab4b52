// The frames a live host holds until their sound is heard, and the first one after
// a seek: due with its sound (the window, whose clock counts the new run's sound
// from the cut on) or at once (a host whose clock cannot tell).
#include "hosts/pending_frames.h"

#include <gtest/gtest.h>

namespace quib::testing {
namespace {

pc::Snapshot at(pc::machine_ns time) {
  pc::Snapshot snapshot;
  snapshot.time = time;
  return snapshot;
}

TEST(PendingFrames, AFrameIsDueOnceItsSoundIsHeard) {
  pc::PendingFrames pending;
  EXPECT_TRUE(pending.empty());
  pending.add(at(100));
  pending.add(at(200));
  EXPECT_FALSE(pending.next_due(99));
  ASSERT_TRUE(pending.next_due(100));
  pc::Snapshot shown;
  pending.take(shown);
  EXPECT_EQ(shown.time, 100);
  EXPECT_FALSE(pending.next_due(150));
}

TEST(PendingFrames, AfterASeekTheFirstFrameWaitsForItsSoundOrComesAtOnce) {
  for (const auto landing : {pc::PendingFrames::Landing::with_its_sound, pc::PendingFrames::Landing::at_once}) {
    const bool at_once = landing == pc::PendingFrames::Landing::at_once;
    pc::PendingFrames pending;
    pending.add(at(5'000));
    pending.begin_again(landing);
    EXPECT_TRUE(pending.empty());  // what was drawn before the seek goes
    pending.add(at(37'000));
    // The old run's sound still plays out (heard 5,100): the new frame waits for its own.
    EXPECT_EQ(pending.next_due(5'100), at_once);
    EXPECT_TRUE(pending.next_due(37'000));
    pc::Snapshot shown;
    pending.take(shown);
    EXPECT_TRUE(pending.landed());   // the seek's first frame
    EXPECT_FALSE(pending.landed());  // and only it
    pending.add(at(37'014));
    EXPECT_FALSE(pending.next_due(37'000));  // the frames after it follow the sound
  }
}

}  // namespace
}  // namespace quib::testing
