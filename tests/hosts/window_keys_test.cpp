// The live window's keys: which are the host's, which reach the emulated keyboard,
// and when a fullscreen switch asked for is made.
#include "hosts/window_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "hosts/window_modes.h"
#include "pc/machine.h"

namespace quib::testing {
namespace {

using Action = pc::WindowKey::Action;

TEST(WindowKeys, HostKeysNeverReachTheEmulatedKeyboard) {
  // Return is listed twice because the modifier decides: with Alt it belongs to the host, alone it
  // goes to the program. Ctrl+7 lies past the channel digits and must do nothing, not fall back to
  // a seek.
  const struct {
    SDL_Scancode key;
    std::uint16_t mod;
    Action action;
  } cases[] = {
      {SDL_SCANCODE_F11, 0, Action::fullscreen},     {SDL_SCANCODE_RETURN, KMOD_LALT, Action::fullscreen},
      {SDL_SCANCODE_PAUSE, 0, Action::pause},        {SDL_SCANCODE_F1, 0, Action::frame_counter},
      {SDL_SCANCODE_F2, 0, Action::seek_bar},        {SDL_SCANCODE_F12, 0, Action::screenshot},
      {SDL_SCANCODE_LEFT, 0, Action::seek},          {SDL_SCANCODE_5, 0, Action::seek},
      {SDL_SCANCODE_RETURN, 0, Action::emulated},    {SDL_SCANCODE_ESCAPE, 0, Action::emulated},
      {SDL_SCANCODE_PERIOD, 0, Action::step},        {SDL_SCANCODE_COMMA, KMOD_LSHIFT, Action::step},
      {SDL_SCANCODE_LEFTBRACKET, 0, Action::slower}, {SDL_SCANCODE_RIGHTBRACKET, 0, Action::faster},
      {SDL_SCANCODE_F3, 0, Action::tracker_view},    {SDL_SCANCODE_2, KMOD_LCTRL, Action::channel},
      {SDL_SCANCODE_0, KMOD_RCTRL, Action::channel}, {SDL_SCANCODE_7, KMOD_LCTRL, Action::none},
      {SDL_SCANCODE_AUDIOPLAY, 0, Action::none},
  };
  for (const auto& c : cases) {
    const pc::WindowKey key = pc::window_key(c.key, c.mod, 0);
    EXPECT_EQ(key.action, c.action) << SDL_GetScancodeName(c.key);
    // A nonzero scan code is what marks a key for the emulated keyboard, so it has to be present
    // exactly when the action is emulated.
    EXPECT_EQ(key.scan_code != 0, c.action == Action::emulated) << SDL_GetScancodeName(c.key);
  }
  EXPECT_EQ(pc::window_key(SDL_SCANCODE_ESCAPE, 0, 0).scan_code, pc::SCAN_ESC);
}

TEST(WindowKeys, SeeksGoFromWhatTheViewerSeesAndNeverBeforeTheStart) {
  using Kind = pc::SeekRequest::Kind;
  // Time seeks are in milliseconds: from 3,000, Right gives 8,000, while Left must stop at 0 and
  // not go negative. Song positions are relative, -1 or 1, but a scene is given by its own number.
  const pc::machine_ns seen = 3'000 * pc::NS_PER_MS;
  const struct {
    SDL_Scancode key;
    Kind kind;
    std::int64_t value;
  } cases[] = {{SDL_SCANCODE_LEFT, Kind::time, 0},
               {SDL_SCANCODE_RIGHT, Kind::time, 8'000},
               {SDL_SCANCODE_HOME, Kind::time, 0},
               {SDL_SCANCODE_PAGEUP, Kind::song_position, -1},
               {SDL_SCANCODE_PAGEDOWN, Kind::song_position, 1},
               {SDL_SCANCODE_1, Kind::scene, 1},
               {SDL_SCANCODE_5, Kind::scene, 5}};
  for (const auto& c : cases) {
    const pc::WindowKey key = pc::window_key(c.key, 0, seen);
    ASSERT_TRUE(key.seek.has_value()) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(key.seek->kind, c.kind) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(key.seek->value, c.value) << SDL_GetScancodeName(c.key);
    // The request carries the time the viewer saw, in nanoseconds, so a relative song position can
    // be resolved from there.
    EXPECT_EQ(key.seek->from, seen);
  }
}

TEST(WindowKeys, CommaAndPeriodStepBackAndOnAFrameOrWithShiftASongRow) {
  using pc::FrameStep;
  // Left and right Shift are each used once, since either must turn a frame step into a row step.
  const struct {
    SDL_Scancode key;
    std::uint16_t mod;
    FrameStep step;
  } cases[] = {{SDL_SCANCODE_COMMA, 0, FrameStep::back},
               {SDL_SCANCODE_PERIOD, 0, FrameStep::forward},
               {SDL_SCANCODE_COMMA, KMOD_LSHIFT, FrameStep::row_back},
               {SDL_SCANCODE_PERIOD, KMOD_RSHIFT, FrameStep::row_forward}};
  for (const auto& c : cases) EXPECT_EQ(pc::window_key(c.key, c.mod, 0).step, c.step) << SDL_GetScancodeName(c.key);
}

TEST(WindowKeys, ShiftOrCtrlAndADigitIsAChannelAndNeverASceneSeek) {
  const struct {
    SDL_Scancode key;
    int channel;
  } cases[] = {{SDL_SCANCODE_1, 1}, {SDL_SCANCODE_5, 5}, {SDL_SCANCODE_6, 6}, {SDL_SCANCODE_0, 0}};
  for (const auto& c : cases) {
    // One modifier from each side of the keyboard stands for its pair.
    for (const std::uint16_t mod : {KMOD_LCTRL, KMOD_RSHIFT}) {
      const pc::WindowKey key = pc::window_key(c.key, mod, 0);
      EXPECT_EQ(key.action, Action::channel) << SDL_GetScancodeName(c.key);
      EXPECT_EQ(key.channel, c.channel) << SDL_GetScancodeName(c.key);
      // Without a modifier, 1 and 5 are scene seeks, so a seek left in the result here would move
      // the show as well as switch a channel.
      EXPECT_FALSE(key.seek.has_value());
    }
  }
}

// The first argument tells whether the sound covers the switch, the second is the current time in
// nanoseconds. A request is due as soon as the sound covers it, or once the longest wait has
// passed since it was first made.
TEST(WindowModes, AFullscreenSwitchWaitsForTheSoundToCoverItButNotLongerThanHalfASecond) {
  pc::WindowModes modes;
  EXPECT_FALSE(modes.fullscreen_due(true, 0));  // not asked for
  modes.ask_fullscreen(1'000);
  modes.ask_fullscreen(400'000'000);  // a second press while it waits changes nothing
  // One nanosecond short of the limit, counted from the first press. Had the second press
  // restarted the wait, the next check would fail too.
  EXPECT_FALSE(modes.fullscreen_due(false, 1'000 + pc::WindowModes::LONGEST_FULLSCREEN_WAIT_NS - 1));
  EXPECT_TRUE(modes.fullscreen_due(false, 1'000 + pc::WindowModes::LONGEST_FULLSCREEN_WAIT_NS));
  // Answering true uses up the request, so even covering sound brings no second switch until it is
  // asked for again.
  EXPECT_FALSE(modes.fullscreen_due(true, 2 * pc::NS_PER_SECOND));  // made once
  modes.ask_fullscreen(3 * pc::NS_PER_SECOND);
  // With the sound already covering it, a new request is due at the very moment it is made.
  EXPECT_TRUE(modes.fullscreen_due(true, 3 * pc::NS_PER_SECOND));
}

}  // namespace
}  // namespace quib::testing
