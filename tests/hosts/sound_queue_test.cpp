// The live window's sound queue and clock: what the device is given, what it has
// played, and the cuts (a seek, a pause) faded so that none clicks.
#include "hosts/sound_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "hosts/live_pacing.h"
#include "hosts/refresh_timer.h"
#include "hosts/resampler.h"
#include "hosts/sharp_target.h"
#include "hosts/window_renderer.h"

namespace quib::testing {
namespace {

constexpr double RATE = 48000.0;
constexpr std::int64_t MS = 1'000'000;  // ns

// A loud steady tone's worth of frames: every sample the same, so a gain shows.
std::vector<std::int16_t> loud(std::size_t frames, std::int16_t level = 10000) {
  return std::vector<std::int16_t>(2 * frames, level);
}

std::vector<std::int16_t> pull(pc::SoundQueue& queue, std::size_t frames, std::int64_t at_ns) {
  std::vector<std::int16_t> out(2 * frames, -1);
  queue.pull(out.data(), frames, at_ns);
  return out;
}

// The largest step between neighbouring left samples.
int largest_step(const std::vector<std::int16_t>& samples) {
  int step = 0;
  for (std::size_t i = 2; i < samples.size(); i += 2) step = std::max(step, std::abs(samples[i] - samples[i - 2]));
  return step;
}

TEST(SoundQueue, WhatIsUnheardCountsTheDevicesBufferAsItPlays) {
  pc::SoundQueue queue(RATE);
  const auto sound = loud(4800);
  queue.push(sound.data(), 4800);
  EXPECT_EQ(queue.unheard_frames(0), 4800);  // nothing taken yet
  pull(queue, 480, 100 * MS);                // 10 ms of sound, taken at 100 ms
  EXPECT_EQ(queue.waiting_frames(), 4320);
  EXPECT_EQ(queue.unheard_frames(100 * MS), 4800);  // taken, not yet played
  EXPECT_EQ(queue.unheard_frames(105 * MS), 4560);  // half of it played
  EXPECT_EQ(queue.unheard_frames(110 * MS), 4320);
  EXPECT_EQ(queue.unheard_frames(130 * MS), 4320);  // the device waits for its next pull
}

TEST(SoundQueue, ARunDryDevicePlaysSilenceAndCountsOnlyTheSound) {
  pc::SoundQueue queue(RATE);
  const auto sound = loud(100);
  queue.push(sound.data(), 100);
  const auto out = pull(queue, 480, 0);
  EXPECT_EQ(out[2 * 99], 10000);
  EXPECT_EQ(out[2 * 100], 0);
  EXPECT_EQ(out[2 * 479 + 1], 0);
  EXPECT_EQ(queue.unheard_frames(10 * MS), 0);  // the silence is not sound of the show
  EXPECT_TRUE(queue.ran_dry());
  EXPECT_FALSE(queue.ran_dry());  // said once
}

TEST(SoundQueue, SoundGivenAfterARunDryPullPlaysOnlyOnceItsSilenceHasPlayed) {
  pc::SoundQueue queue(RATE);
  pull(queue, 480, 0);  // nothing to take: 10 ms of silence from 0 on
  const auto sound = loud(1000);
  queue.push(sound.data(), 1000);
  EXPECT_EQ(queue.unheard_frames(5 * MS), 1000 + 240);  // half the silence still to play
  EXPECT_EQ(queue.unheard_frames(10 * MS), 1000);
  EXPECT_EQ(queue.unheard_frames(20 * MS), 1000);  // and then the next pull takes it
}

TEST(SoundQueue, ACutFadesWhatPlaysNextAndTheNewSoundRises) {
  pc::SoundQueue queue(RATE);
  const auto old_sound = loud(4800);
  queue.push(old_sound.data(), 4800);
  pull(queue, 480, 0);
  queue.cut();
  EXPECT_EQ(queue.waiting_frames(), pc::SoundQueue::FADE_FRAMES);
  const auto new_sound = loud(4800, -10000);
  queue.push(new_sound.data(), 4800);
  const auto out = pull(queue, 2 * pc::SoundQueue::FADE_FRAMES + 100, 10 * MS);
  EXPECT_LT(std::abs(out[2 * (pc::SoundQueue::FADE_FRAMES - 1)]), 10000 / 100);  // faded out
  EXPECT_LT(std::abs(out[2 * pc::SoundQueue::FADE_FRAMES]), 10000 / 100);        // rising from nothing
  EXPECT_EQ(out[2 * (2 * pc::SoundQueue::FADE_FRAMES + 50)], -10000);
  EXPECT_LE(largest_step(out), 2 * 10000 / pc::SoundQueue::FADE_FRAMES + 1);
  // What the cut dropped is never heard: the count is the fade and the new sound.
  EXPECT_EQ(queue.unheard_frames(10 * MS), pc::SoundQueue::FADE_FRAMES + 4800);
}

TEST(SoundQueue, APauseFadesOutKeepsItsPlaceAndFadesBackIn) {
  pc::SoundQueue queue(RATE);
  std::vector<std::int16_t> ramp(2 * 4800);
  for (std::size_t f = 0; f < 4800; ++f) ramp[2 * f] = ramp[2 * f + 1] = static_cast<std::int16_t>(10000);
  queue.push(ramp.data(), 4800);
  pull(queue, 480, 0);
  queue.hold();
  const auto held = pull(queue, 480, 10 * MS);
  EXPECT_EQ(queue.waiting_frames(), 4800 - 480 - pc::SoundQueue::FADE_FRAMES);  // only the fade was taken
  EXPECT_EQ(held[2 * 479], 0);
  const auto silent = pull(queue, 480, 20 * MS);
  EXPECT_EQ(queue.waiting_frames(), 4800 - 480 - pc::SoundQueue::FADE_FRAMES);
  EXPECT_FALSE(queue.ran_dry());  // a pause is not the device running dry
  // Once the held buffer's silence has played, the clock stands: nothing is played.
  EXPECT_EQ(queue.unheard_frames(30 * MS), 4800 - 480 - pc::SoundQueue::FADE_FRAMES);
  EXPECT_EQ(queue.unheard_frames(45 * MS), 4800 - 480 - pc::SoundQueue::FADE_FRAMES);
  queue.release();
  const auto back = pull(queue, 480, 30 * MS);
  EXPECT_EQ(back[2 * 479], 10000);
  std::vector<std::int16_t> all(held);
  all.insert(all.end(), silent.begin(), silent.end());
  all.insert(all.end(), back.begin(), back.end());
  EXPECT_LE(largest_step(all), 10000 / pc::SoundQueue::FADE_FRAMES + 1);
}

TEST(LiveClock, TheHeardTimeIsWhatWasGivenLessAllStillOnItsWay) {
  // 48 frames at 48 kHz are 1 ms.
  EXPECT_EQ(pc::heard_through_chain(1000 * MS, 48.0, RATE), 999 * MS);
  EXPECT_EQ(pc::heard_through_chain(1000 * MS, 0.0, RATE), 1000 * MS);
  EXPECT_EQ(pc::heard_through_chain(1000 * MS, 4800.0 + 720.0, RATE), 885 * MS);
}

TEST(LiveClock, TheResamplersHeldFramesAreWhatItsOutputLacksOfItsInput) {
  for (const double input_rate : {44'100.0, 41'160.0, 30'870.0}) {
    pc::Resampler resampler;
    std::vector<std::int16_t> out;
    EXPECT_EQ(resampler.held_frames(), 0.0);
    const std::size_t frames = 10'000;
    const std::vector<std::int16_t> in(2 * frames, 1000);
    resampler.push(in, input_rate, out);
    const double expected = static_cast<double>(frames) * RATE / input_rate;
    EXPECT_NEAR(static_cast<double>(out.size() / 2) + resampler.held_frames(), expected, 2.0) << input_rate;
    EXPECT_GT(resampler.held_frames(), 100.0) << input_rate;  // the filter's own delay, some ms
    resampler.flush(out);
    EXPECT_EQ(resampler.held_frames(), 0.0);
    EXPECT_NEAR(static_cast<double>(out.size() / 2), expected, 2.0) << input_rate;  // the tail is all there
  }
}

TEST(RefreshTimer, OnceARefreshAWakeEarlyAndAStallForgotten) {
  pc::RefreshTimer timer;
  EXPECT_FALSE(timer.at_refresh());
  EXPECT_TRUE(timer.due(0));  // no rate: each frame as it falls due
  EXPECT_EQ(timer.wait_ns(0), 0);
  timer.set_rate(50);  // 20 ms
  ASSERT_TRUE(timer.at_refresh());
  EXPECT_TRUE(timer.due(1000 * MS));
  timer.passed(1000 * MS);
  EXPECT_FALSE(timer.due(1010 * MS));
  EXPECT_TRUE(timer.due(1018 * MS));  // early enough for vertical sync to hold it
  EXPECT_EQ(timer.wait_ns(1010 * MS), 8 * MS);
  timer.passed(1020 * MS);
  EXPECT_EQ(timer.wait_ns(1020 * MS), 18 * MS);  // steady: the next is 1040
  timer.passed(1500 * MS);                       // a stall: no burst of presents after it
  EXPECT_FALSE(timer.due(1510 * MS));
}

TEST(SharpTarget, TheFewestWholeBlocksThatCoverTheView) {
  const struct {
    int source, view, blocks;
  } cases[] = {{320, 960, 3}, {200, 720, 4}, {320, 1280, 4}, {200, 960, 5},
               {320, 320, 1}, {200, 150, 1}, {720, 960, 2},  {400, 720, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(pc::SharpTarget::blocks(c.source, c.view), c.blocks) << c.source << " " << c.view;
}

TEST(WindowRenderer, SoftwareOpenGlIsToldByItsName) {
  EXPECT_TRUE(pc::is_software_gl("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(pc::is_software_gl("softpipe"));
  EXPECT_TRUE(pc::is_software_gl("Mesa X11 Software Rasterizer"));
  EXPECT_FALSE(pc::is_software_gl("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)"));
  EXPECT_FALSE(pc::is_software_gl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(pc::is_software_gl(nullptr));
}

}  // namespace
}  // namespace quib::testing
