// The pacing rule the window and the page share: the real-time clock and its
// catch-up, the sound queue's length, and how long machine time waits in each of
// the sound's states.
#include "hosts/live_pacing.h"

#include <gtest/gtest.h>

namespace quib::testing {
namespace {

using pc::LivePacer;
using pc::NS_PER_MS;
using Sound = LivePacer::Sound;

constexpr double RATE = 48000;

TEST(LivePacer, TheRealTimeClockStartsAtTheRunsFirstPacingAndLeavesOutAPause) {
  LivePacer pacer;
  EXPECT_EQ(pacer.wall_time(5'000), 0);
  // A run that joins the show far from machine time 0: its first stretch is no catch-up.
  EXPECT_FALSE(pacer.pace(60'000 * NS_PER_MS, 1'000));
  EXPECT_EQ(pacer.wall_time(1'000 + 7 * NS_PER_MS), 60'007 * NS_PER_MS);
  pacer.leave_out(500 * NS_PER_MS);
  EXPECT_EQ(pacer.wall_time(1'000 + 507 * NS_PER_MS), 60'007 * NS_PER_MS);
  pacer.follow(70'000 * NS_PER_MS, 2'000);
  EXPECT_EQ(pacer.wall_time(2'000 + NS_PER_MS), 70'001 * NS_PER_MS);
}

TEST(LivePacer, InSlowMotionTheClockRunsAtItsSpeedFromTheMomentItChanges) {
  const struct {
    int halvings;
    pc::machine_ns after_800_ms;  // machine time 800 ms of real time after the change
  } cases[] = {{0, 800 * NS_PER_MS}, {1, 400 * NS_PER_MS}, {2, 200 * NS_PER_MS}, {3, 100 * NS_PER_MS}};
  for (const auto& c : cases) {
    LivePacer pacer;
    pacer.pace(10'000 * NS_PER_MS, 0);
    const std::int64_t change = 300 * NS_PER_MS;
    pacer.set_slowness(c.halvings, change);
    EXPECT_EQ(pacer.wall_time(change), 10'300 * NS_PER_MS) << c.halvings;  // no jump at the change
    EXPECT_EQ(pacer.wall_time(change + 800 * NS_PER_MS), 10'300 * NS_PER_MS + c.after_800_ms) << c.halvings;
    // A pause is left out at any speed, and a new run keeps the speed.
    pacer.leave_out(1'000 * NS_PER_MS);
    EXPECT_EQ(pacer.wall_time(change + 1'800 * NS_PER_MS), 10'300 * NS_PER_MS + c.after_800_ms) << c.halvings;
    pacer.begin_again();
    pacer.pace(50'000 * NS_PER_MS, 0);
    EXPECT_EQ(pacer.wall_time(800 * NS_PER_MS), 50'000 * NS_PER_MS + c.after_800_ms) << c.halvings;
  }
}

TEST(LivePacer, AMachineFarBehindCatchesUpAndTakesTheClockFromThere) {
  LivePacer pacer;
  pacer.pace(0, 0);
  EXPECT_FALSE(pacer.pace(pc::CATCH_UP_SLACK, 10));  // just within the slack
  const pc::machine_ns after = 2 * pc::CATCH_UP_SLACK + 1;
  EXPECT_TRUE(pacer.pace(after, 40));
  EXPECT_EQ(pacer.wall_time(40), after);
  // After a seek the clock starts again, with no catch-up.
  pacer.begin_again();
  EXPECT_FALSE(pacer.pace(100 * pc::NS_PER_SECOND, 50));
  EXPECT_EQ(pc::catch_up_to(0, pc::CATCH_UP_SLACK), 0);
  EXPECT_EQ(pc::catch_up_to(0, pc::CATCH_UP_SLACK + 1), pc::CATCH_UP_SLACK + 1);
}

TEST(LivePacer, TheQueueGrowsAStepEachTimeTheSoundRunsDryUpToTheLongest) {
  LivePacer pacer;
  EXPECT_EQ(pacer.queue_frames(RATE), 12'000);  // 250 ms
  pacer.ran_dry();
  EXPECT_EQ(pacer.queue_frames(RATE), 14'400);
  for (int i = 0; i < 10; ++i) pacer.ran_dry();
  EXPECT_EQ(pacer.queue_frames(RATE), 24'000);  // 500 ms
  EXPECT_EQ(pacer.queue_frames(30'870), pc::sound_queue_frames(pc::SOUND_QUEUE_LONGEST_MS, 30'870));
}

TEST(LivePacer, AFillingSoundPlaysOnceItsQueueIsFull) {
  LivePacer pacer;
  pacer.set_sound(Sound::filling);
  EXPECT_FALSE(pacer.queue_full(11'999, RATE));
  EXPECT_EQ(pacer.sound(), Sound::filling);
  EXPECT_TRUE(pacer.queue_full(12'000, RATE));
  EXPECT_TRUE(pacer.playing());
  // A resting sound is not started by a full queue: only the host tries it again.
  pacer.set_sound(Sound::resting);
  EXPECT_TRUE(pacer.queue_full(12'000, RATE));
  EXPECT_EQ(pacer.sound(), Sound::resting);
}

TEST(LivePacer, MachineTimeWaitsForTheSoundOrTheRealTimeClockButNotWhileTheQueueFills) {
  const struct {
    Sound sound;
    double ahead;    // frames queued ahead of the listener
    double wait_ms;  // machine time at 1000 ms, the real-time clock at 990 ms
  } cases[] = {
      {Sound::playing, 12'000 + 480, 10},  // 10 ms over the queue's length
      {Sound::playing, 12'000 - 480, -10}, {Sound::filling, 48'000, 0}, {Sound::none, 0, 10},
      {Sound::resting, 48'000, 10},
  };
  for (const auto& c : cases) {
    LivePacer pacer;
    pacer.pace(0, 0);
    pacer.set_sound(c.sound);
    EXPECT_DOUBLE_EQ(pacer.wait_ns(1000 * NS_PER_MS, 990 * NS_PER_MS, c.ahead, RATE) / 1e6, c.wait_ms)
        << static_cast<int>(c.sound);
  }
}

}  // namespace
}  // namespace quib::testing
