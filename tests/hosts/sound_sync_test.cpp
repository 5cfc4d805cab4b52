// Sound in step with machine time: a known event, a step from silence to full
// volume at the start of a retrace, must come out at the matching 48 kHz sample,
// in the offline host's sound and in a recording joined at a start point.
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/offline_host.h"
#include "hosts/skip_ahead_host.h"
#include "hosts/video_recorder.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "platform/platform.h"
#include "tests/support/media_reader.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

constexpr std::uint16_t BASE = 0x220;
constexpr int STEP_RETRACE = 35;
// A +127 byte at volume 0xDFF (a quarter of full), panned hard left, comes from the
// chip as 127 x 256 x 511 / 2048 = 8112, and the card's line out doubles it.
constexpr int STEP_LEFT = 16224;

pc::machine_ns step_time = 0;

void write8(std::uint8_t reg, std::uint8_t value) {
  pc::out8(BASE + 0x103, reg);
  pc::out8(BASE + 0x105, value);
}
void write16(std::uint8_t reg, std::uint16_t value) {
  pc::out8(BASE + 0x103, reg);
  pc::out16(BASE + 0x104, value);
}
void wait_retrace_start() {
  while ((pc::in8(pc::VGA_INPUT_STATUS) & pc::VGA_STATUS_RETRACE) != 0) {
  }
  while ((pc::in8(pc::VGA_INPUT_STATUS) & pc::VGA_STATUS_RETRACE) == 0) {
  }
}

// One voice holds a constant +127 at no volume; at the start of retrace 35 its
// volume jumps to a quarter of full (so that, doubled, the resampler's ripple does
// not clip).
void step_program() {
  write8(0x4C, 0);
  write8(0x4C, 7);          // out of reset, converter on
  write8(0x0E, 0xC0 | 19);  // 20 voices: 30,870 frames a second
  pc::out8(BASE, 1);        // line output on
  for (std::uint16_t a = 0; a < 16; ++a) {
    write16(0x43, a);
    write8(0x44, 0);
    pc::out8(BASE + 0x107, 127);
  }
  pc::out8(BASE + 0x102, 0);
  write8(0x00, 0x03);  // stopped: it keeps sounding the byte at its position
  write8(0x0D, 0x03);
  write16(0x0A, 0);
  write16(0x0B, 4 << 9);
  write16(0x09, 0);
  write8(0x0C, 0);
  for (int k = 0; k < STEP_RETRACE; ++k) wait_retrace_start();
  step_time = pc::Machine::current().now();
  write16(0x09, 0xDFF0);
  for (int k = 0; k < 20; ++k) wait_retrace_start();
  pc::dos_terminate(0);
}

// The first sample at half the step or more: where the resampled step is centred.
std::int64_t step_sample(const std::vector<std::int16_t>& stereo) {
  for (std::size_t i = 0; i < stereo.size() / 2; ++i)
    if (stereo[2 * i] >= STEP_LEFT / 2) return static_cast<std::int64_t>(i);
  return -1;
}

// A register write takes effect from the chip's next frame (up to 32.4 microseconds
// later), and a step between two of the chip's frames is centred halfway between
// them: the step's centre lies within half a chip frame of the write.
constexpr double HALF_CHIP_FRAME = 0.5 * 48000.0 / 30870.0;  // in 48 kHz samples

TEST(SoundSync, SampleNIsWhatTheCardPlayedAtNOver48000Seconds) {
  pc::OfflineHost host(pc::OfflineHost::Options{"", 1, true});
  pc::Machine machine(host, pc::MachineConfig{BASE, false});
  ASSERT_EQ(machine.run(&step_program), 0);
  host.finish_sound(machine);
  ASSERT_EQ(step_time, pc::retrace_start(STEP_RETRACE));
  const double expected = static_cast<double>(step_time) * 48000.0 / 1e9;
  const std::int64_t at = step_sample(host.sound());
  // The first sample at or past the centre.
  EXPECT_GE(static_cast<double>(at), expected - HALF_CHIP_FRAME);
  EXPECT_LE(static_cast<double>(at), expected + HALF_CHIP_FRAME + 1);
  EXPECT_EQ(host.sound()[2 * static_cast<std::size_t>(at) + 2000], STEP_LEFT);  // and it holds
}

TEST(SoundSync, ARecordingJoinedMidFrameStartsItsSoundAtItsFirstFrame) {
  ScratchFolder dir("sync");
  pc::VideoRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.open({dir / "joined.mkv", 320, 240, false}, error)) << error;
  pc::OfflineHost offline(pc::OfflineHost::Options{"", 1, true});
  pc::SkipAheadHost skip(offline);
  pc::Machine machine(skip, pc::MachineConfig{BASE, false});
  // Join at the seventh tick of the DOS clock (384.5 ms), between two retraces.
  int ticks = 0;
  machine.after_timer_interrupt = [&] {
    if (++ticks != 7) return;
    skip.reach(machine, [&] { recorder.begin(machine.now()); });
  };
  offline.on_frame = [&](const pc::Snapshot& s) { recorder.frame(s); };
  offline.on_paced = [&](pc::Machine&) {
    recorder.sound(offline.sound().data(), offline.sound().size() / 2);
    offline.sound().clear();
  };
  ASSERT_EQ(machine.run(&step_program), 0);
  const pc::machine_ns end = machine.now();
  machine.after_timer_interrupt = nullptr;
  offline.finish_sound(machine);
  recorder.sound(offline.sound().data(), offline.sound().size() / 2);
  ASSERT_TRUE(recorder.finish(end, error)) << error;

  EXPECT_EQ(recorder.first_frame_time(), pc::retrace_start(27));  // the first retrace after 384.5 ms
  const DecodedMedia m = decode_media(dir / "joined.mkv");
  EXPECT_EQ(m.frame_hashes.size(), static_cast<std::size_t>(STEP_RETRACE + 20 - 27 + 1));
  const double expected = static_cast<double>(step_time - recorder.first_frame_time()) * 48000.0 / 1e9;
  const std::int64_t at = step_sample(m.sound);
  // The joined stream starts within a chip frame of the start point, and the first
  // sample is cut to the nearest 48 kHz sample of the first frame.
  EXPECT_GE(static_cast<double>(at), expected - 3 * HALF_CHIP_FRAME - 0.5);
  EXPECT_LE(static_cast<double>(at), expected + 3 * HALF_CHIP_FRAME + 1.5);
}

}  // namespace
}  // namespace quib::testing
