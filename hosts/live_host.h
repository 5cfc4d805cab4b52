// The live host: a window (SDL2) that shows every retrace's snapshot in the 4:3
// shape of the mode-13h screen, and the card's sound on the sound device. Machine
// time is paced to the sound device's clock, or to real time without one.
//
// The picture keeps to what the listener hears: the sound's way to the ear (the
// resampler's filter, the sound queue, the device's buffer) is counted back from
// the machine time the sound given reaches, and the frame shown is the frame whose
// sound is playing. Presents keep to the display, not to the device's pulls: once
// a refresh (vertical sync) where the display gives its rate, else each frame as
// it falls due (refresh_timer.h).
//
// A display that refreshes at about 70 Hz, or gives no rate, shows every frame as
// it came. On any other, each refresh shows the frames heard since the one before,
// blended by how long each was on screen (frame_blend.h), unless blending is off:
// then it shows the newest. Fullscreen asks the display for a 70 Hz mode where it
// offers one; with no window manager the window covers the screen itself.
//
// Host keys, which the emulated keyboard never sees (window_keys.h): Alt+Enter and
// F11 (fullscreen), Pause (stops machine time and sound until pressed again), F1
// (frame counter), F2 (seek bar), F12 (screenshot to the current folder), the
// seek keys, and the frame steps and slow motion (study_controls.h). After the show the window shows the text-mode
// screen with what the program printed.
//
// The host wires its parts: the window (live_window.h), the sound (live_sound.h),
// the frames on their way to the screen (shown_frames.h), what is drawn over them
// (live_overlay.h), the pause and fullscreen (window_modes.h), all paced by the
// rule the page keeps too (live_pacing.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/live_overlay.h"
#include "hosts/live_pacing.h"
#include "hosts/live_sound.h"
#include "hosts/live_window.h"
#include "hosts/screenshot_writer.h"
#include "hosts/seek_request.h"
#include "hosts/shown_frames.h"
#include "hosts/study_controls.h"
#include "hosts/text_screen.h"
#include "hosts/tracker_overlay.h"
#include "hosts/window_keys.h"
#include "hosts/window_modes.h"
#include "pc/gf1.h"
#include "pc/host.h"

namespace pc {

class LiveHost : public Host {
 public:
  struct Options {
    bool fullscreen = false;
    bool sound = true;
    double volume_db = 0.0;  // the trim on the card's line out
    bool blend = true;       // on a display that is not 70 Hz, mix the frames of each refresh
    // The refresh rate of a display that gives none (a virtual one): 0 shows each
    // frame as it falls due, as a 70 Hz display would.
    int unknown_display_hz = 0;
  };

  // Opens the window (and the sound device, if asked); on failure `error()` says why.
  explicit LiveHost(Options options);
  ~LiveHost() override;
  bool ok() const { return window_.error().empty(); }
  const std::string& error() const { return window_.error(); }

  bool wants_frames() const override { return true; }
  void frame(const Snapshot& snapshot) override;
  machine_ns catch_up_time(machine_ns now) override;
  void paced(Machine& machine, machine_ns now) override;
  // While the show runs unseen up to a start point: the window's events (closing
  // it, Esc, Ctrl+C on the terminal) are still heard, a few times a second.
  void while_unseen(Machine& machine);
  // To the terminal, and onto the text screen shown at the end.
  void print(std::string_view text) override;
  // A line shown on the picture for a few seconds (and never recorded).
  void notify(std::string line);

  // The tracker view (F3): the run's state of the view at each frame's snapshot,
  // asked for while the view is shown.
  std::function<TrackerViewState(const Snapshot&)> tracker_feed;
  // The channels heard (bit c - 1 for channel c; Shift+1 to Shift+6 change them, and
  // the show joins again at the frame on screen): each new run takes them.
  std::uint32_t heard_channels() const { return heard_channels_; }
  void set_heard_channels(std::uint32_t channels) { heard_channels_ = channels; }

  // Seeking: the seek keys throw a SeekRequest from paced or while_unseen, the
  // sound fading out. The window carries on into a new run: the picture stays until
  // the new run's first frame, whose sound fades in; the seek bar shows for a while.
  // A frame step's run is held at its first frame, shown at once.
  void begin_again();
  // What the seek bar shows (while seeking, and on F2): the scenes' start times
  // known so far and the show's length.
  void set_seek_bar(std::vector<machine_ns> scene_starts, machine_ns length);

  // After the program has ended: the resampler's last sound goes to the device, and
  // the text-mode screen shows the end message and the blinking cursor, until a key
  // is pressed or END_SCREEN_SECONDS pass. Not shown when the viewer closed the window.
  void show_end_screen();
  static constexpr int END_SCREEN_SECONDS = 5;

  // The 320 x 200 RGB picture last put on screen.
  const std::vector<std::uint8_t>& picture() const { return frames_.picture(); }

 private:
  machine_ns heard_time() const;  // machine time of what the viewer hears and sees now
  void handle_events(Machine& machine, machine_ns now);
  void take_key(const WindowKey& key, bool down, bool repeat, Machine& machine, machine_ns now);
  void wait_for_the_world(machine_ns now);  // presenting at each refresh meanwhile
  void present_if_due();
  std::int64_t until_next_frame_due() const;  // ns; on a display with no refresh to meet
  void present();
  void follow_display_rate();
  void toggle_fullscreen_when_covered();
  void hold_while_paused(Machine& machine, machine_ns now);
  void show_held_frame();
  void report_landing() const;  // QUIB_REPORT_SEEKS: a seek's first frame, from its key
  // A seek, made at the next pacing point; `held`: its run is held at its first frame.
  void ask_seek(const SeekRequest& seek, bool held);
  void change_speed(bool faster);
  void toggle_channel(int channel);
  void throw_seek_if_wanted();

  Options options_;
  LivePacer pacer_;
  LiveWindow window_;  // first made, last gone: it ends SDL
  LiveOverlay overlay_;
  LiveSound sound_;
  ShownFrames frames_;
  WindowModes modes_;
  TextScreen text_screen_;
  std::int64_t last_present_ns_ = 0;
  std::int64_t last_unseen_events_ns_ = 0;
  bool window_closed_ = false;
  std::optional<SeekRequest> seek_wanted_;
  bool land_held_ = false;  // the seek asked for or under way is a frame step's, not yet shown
  SlowMotion slow_;
  TrackerOverlay tracker_;
  std::uint32_t heard_channels_ = ALL_VOICES_HEARD;
  std::int64_t key_ns_ = 0;       // when the key being taken came (wall clock)
  std::int64_t seek_key_ns_ = 0;  // when the seek's key came
  bool report_seeks_ = false;     // QUIB_REPORT_SEEKS
  ScreenshotWriter screenshots_;  // last: its thread may still tell the overlay
};

}  // namespace pc
