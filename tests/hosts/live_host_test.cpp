// The live window's host keys, with SDL's dummy video driver: no display needed.
#include "hosts/live_host.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "hosts/sharp_scaler.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "platform/platform.h"
#include "tests/support/media_reader.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

std::vector<std::uint8_t> keys_seen;
std::vector<SDL_Event> events_at_retrace_10;

void record_key() {
  keys_seen.push_back(pc::in8(pc::KEYBOARD_DATA));
  pc::out8(pc::PIC_COMMAND, 0x20);
}

void wait_retrace_start() {
  while ((pc::in8(pc::VGA_INPUT_STATUS) & pc::VGA_STATUS_RETRACE) != 0) {
  }
  while ((pc::in8(pc::VGA_INPUT_STATUS) & pc::VGA_STATUS_RETRACE) == 0) {
  }
}

// Colour stripes in mode 13h; the events arrive as the window shows retrace 10.
pc::Snapshot stripes() {
  pc::Snapshot s;
  s.text_mode = false;
  for (std::size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<std::uint8_t>(i % 320 / 40);
  for (std::size_t i = 0; i < 8 * 3; ++i) s.dac[i] = static_cast<std::uint8_t>(i * 8 % 64);
  return s;
}

void stripes_program() {
  pc::set_vector(pc::KEYBOARD_VECTOR, &record_key);
  pc::bios_set_video_mode(pc::VIDEO_MODE_13H);
  const pc::Snapshot picture = stripes();
  std::copy(picture.pixels.begin(), picture.pixels.end(), pc::video_memory());
  pc::out8(pc::VGA_DAC_WRITE_INDEX, 0);
  for (std::size_t i = 0; i < 8 * 3; ++i) pc::out8(pc::VGA_DAC_DATA, picture.dac[i]);
  for (int k = 0; k < 10; ++k) wait_retrace_start();
  for (SDL_Event& event : events_at_retrace_10) SDL_PushEvent(&event);
  for (int k = 0; k < 10; ++k) wait_retrace_start();
  pc::dos_terminate(0);
}

SDL_Event key(SDL_Scancode code, bool down, std::uint16_t mod = 0) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  event.key.keysym.mod = mod;
  return event;
}

class LiveWindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display, and SDL's own software renderer rather than an OpenGL one.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    keys_seen.clear();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());  // screenshots go to the current folder
    host_ = std::make_unique<pc::LiveHost>(pc::LiveHost::Options{false, false});
    ASSERT_TRUE(host_->ok()) << host_->error();
  }
  void TearDown() override {
    host_.reset();
    std::filesystem::current_path(previous_);
  }

  int run_with(std::vector<SDL_Event> events) {
    events_at_retrace_10 = std::move(events);
    pc::Machine machine(*host_, pc::MachineConfig{0, false});
    return machine.run(&stripes_program);
  }

  ScratchFolder dir_{"live"};
  std::filesystem::path previous_;
  std::unique_ptr<pc::LiveHost> host_;
};

TEST_F(LiveWindowKeys, F12SavesTheShownFrameAsA4By3Screenshot) {
  ASSERT_EQ(run_with({key(SDL_SCANCODE_F12, true), key(SDL_SCANCODE_F12, false)}), 0);
  host_.reset();  // the screenshot is written on a thread of its own, which the host waits for
  const DecodedMedia shot = decode_media("quib-0001.png", true);
  ASSERT_EQ(shot.frames_rgb.size(), 1u);
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 960);
  pc::SharpScaler scaler(1280, 960);
  EXPECT_TRUE(scaler.rgb(stripes()) == shot.frames_rgb[0]);
  EXPECT_TRUE(keys_seen.empty());  // the emulated keyboard never sees a host key
}

TEST_F(LiveWindowKeys, PauseHoldsTheKeyboardButEscStillEndsThePause) {
  ASSERT_EQ(run_with({key(SDL_SCANCODE_F1, true), key(SDL_SCANCODE_F1, false), key(SDL_SCANCODE_PAUSE, true),
                      key(SDL_SCANCODE_SPACE, true), key(SDL_SCANCODE_SPACE, false), key(SDL_SCANCODE_ESCAPE, true),
                      key(SDL_SCANCODE_ESCAPE, false)}),
            0);
  EXPECT_EQ(keys_seen, (std::vector<std::uint8_t>{pc::SCAN_ESC, pc::SCAN_ESC | pc::BREAK_BIT}));
}

TEST_F(LiveWindowKeys, TheEndScreenGivesWayToAKey) {
  ASSERT_EQ(run_with({}), 0);
  SDL_Event press = key(SDL_SCANCODE_SPACE, true);
  SDL_PushEvent(&press);
  const auto start = std::chrono::steady_clock::now();
  host_->show_end_screen();
  // At the key, not after the five seconds it waits for one.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Scene 1's strobe: the stripes, and black every other retrace.
void strobe_program() {
  pc::bios_set_video_mode(pc::VIDEO_MODE_13H);
  const pc::Snapshot picture = stripes();
  std::copy(picture.pixels.begin(), picture.pixels.end(), pc::video_memory());
  for (int k = 0; k < 40; ++k) {
    pc::out8(pc::VGA_DAC_WRITE_INDEX, 0);
    for (std::size_t i = 0; i < 8 * 3; ++i) pc::out8(pc::VGA_DAC_DATA, k % 2 == 0 ? picture.dac[i] : 0);
    wait_retrace_start();
  }
  pc::dos_terminate(0);
}

// The stripes the other way round: a second run's picture.
void reversed_stripes_program() {
  pc::bios_set_video_mode(pc::VIDEO_MODE_13H);
  const pc::Snapshot picture = stripes();
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    pc::video_memory()[i] = static_cast<std::uint8_t>(7 - picture.pixels[i]);
  pc::out8(pc::VGA_DAC_WRITE_INDEX, 0);
  for (std::size_t i = 0; i < 8 * 3; ++i) pc::out8(pc::VGA_DAC_DATA, picture.dac[i]);
  for (int k = 0; k < 3; ++k) wait_retrace_start();
  pc::dos_terminate(0);
}

TEST_F(LiveWindowKeys, SeekKeysEndTheRunWithWhatTheViewerAskedFor) {
  using Kind = pc::SeekRequest::Kind;
  const struct {
    SDL_Scancode key;
    Kind kind;
    std::int64_t value;  // for time: ms from the frame shown at the key (in the first second)
  } cases[] = {{SDL_SCANCODE_LEFT, Kind::time, -5000},
               {SDL_SCANCODE_RIGHT, Kind::time, 5000},
               {SDL_SCANCODE_HOME, Kind::time, 0},
               {SDL_SCANCODE_PAGEUP, Kind::song_position, -1},
               {SDL_SCANCODE_PAGEDOWN, Kind::song_position, 1},
               {SDL_SCANCODE_3, Kind::scene, 3}};
  for (const auto& c : cases) {
    std::optional<pc::SeekRequest> seek;
    try {
      run_with({key(c.key, true), key(c.key, false)});
    } catch (const pc::SeekRequest& thrown) {
      seek = thrown;
    }
    ASSERT_TRUE(seek.has_value()) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(seek->kind, c.kind) << SDL_GetScancodeName(c.key);
    EXPECT_GE(seek->from, 0);
    EXPECT_LT(seek->from, pc::NS_PER_SECOND);
    const std::int64_t from_ms = seek->from / pc::NS_PER_MS;
    if (c.kind != Kind::time || c.value == 0)
      EXPECT_EQ(seek->value, c.value) << SDL_GetScancodeName(c.key);
    else
      EXPECT_EQ(seek->value, std::max<std::int64_t>(0, from_ms + c.value)) << SDL_GetScancodeName(c.key);
    EXPECT_TRUE(keys_seen.empty());  // a host key: the emulated keyboard never sees it
    host_->begin_again();
  }
  // The window goes on into the next run, which shows its own picture.
  pc::Machine machine(*host_, pc::MachineConfig{0, false});
  ASSERT_EQ(machine.run(&reversed_stripes_program), 0);
  EXPECT_EQ(host_->picture()[0], stripes().dac[7 * 3] << 2 | stripes().dac[7 * 3] >> 4);
}

TEST_F(LiveWindowKeys, WhilePausedTheStepKeysSeekFromTheFrameShownAndTheNextRunIsHeldAtItsFirst) {
  using Kind = pc::SeekRequest::Kind;
  const struct {
    SDL_Scancode key;
    std::uint16_t mod;
    Kind kind;
    std::int64_t value;  // for retrace: from the retrace shown
  } cases[] = {{SDL_SCANCODE_COMMA, 0, Kind::retrace, -1},
               {SDL_SCANCODE_PERIOD, 0, Kind::retrace, 1},
               {SDL_SCANCODE_COMMA, KMOD_LSHIFT, Kind::row, -1},
               {SDL_SCANCODE_PERIOD, KMOD_LSHIFT, Kind::row, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    std::optional<pc::SeekRequest> seek;
    try {
      run_with({key(SDL_SCANCODE_PAUSE, true), key(SDL_SCANCODE_PAUSE, false), key(SDL_SCANCODE_LSHIFT, true, c.mod),
                key(c.key, true, c.mod), key(c.key, false, c.mod), key(SDL_SCANCODE_LSHIFT, false)});
    } catch (const pc::SeekRequest& thrown) {
      seek = thrown;
    }
    ASSERT_TRUE(seek.has_value());
    EXPECT_EQ(seek->kind, c.kind);
    // The frame shown began its retrace at `from`.
    const std::int64_t shown = pc::Vga::retraces_begun(seek->from) - 1;
    EXPECT_GT(shown, 0);
    EXPECT_EQ(seek->value, c.kind == Kind::retrace ? shown + c.value : c.value);
    EXPECT_TRUE(keys_seen.empty());  // nor Shift: the keyboard is held while paused
    host_->begin_again();
    // The step's run shows its first frame at once and holds there, paused, until
    // Pause is pressed again.
    std::thread viewer([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SDL_Event pause = key(SDL_SCANCODE_PAUSE, true);
      SDL_PushEvent(&pause);
    });
    pc::Machine machine(*host_, pc::MachineConfig{0, false});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(machine.run(&reversed_stripes_program), 0);
    viewer.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(host_->picture()[0], stripes().dac[7 * 3] << 2 | stripes().dac[7 * 3] >> 4);
  }
  // While the show plays, a step key pauses: the run goes on to its end after Pause.
  EXPECT_EQ(run_with({key(SDL_SCANCODE_COMMA, true), key(SDL_SCANCODE_COMMA, false), key(SDL_SCANCODE_PAUSE, true)}),
            0);
  EXPECT_TRUE(keys_seen.empty());
}

using LiveWindowPicture = LiveWindowKeys;

TEST_F(LiveWindowPicture, OnADisplayThatIsNot70HzTheStrobeIsBlendedUnlessBlendingIsOff) {
  // The dummy display gives no rate: taken as 60 Hz, a present every refresh spans
  // a retrace's start, so a blend always takes some of a black frame and some of a lit one.
  const int lit = 40 << 2 | 40 >> 4;  // stripe 7's red, from the 6-bit 40
  for (const bool blend : {true, false}) {
    host_.reset();  // one window at a time: closing one ends SDL's video for all
    host_ = std::make_unique<pc::LiveHost>(pc::LiveHost::Options{false, false, 0.0, blend, 60});
    ASSERT_TRUE(host_->ok()) << host_->error();
    pc::Machine machine(*host_, pc::MachineConfig{0, false});
    ASSERT_EQ(machine.run(&strobe_program), 0);
    const int red = host_->picture()[(100 * 320 + 300) * 3];
    if (blend) {
      EXPECT_GT(red, 0);
      EXPECT_LT(red, lit);
    } else {
      EXPECT_TRUE(red == 0 || red == lit) << red;
    }
  }
}

}  // namespace
}  // namespace quib::testing
