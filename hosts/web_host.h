// The browser host: the machine's frames on the page's canvas and the card's sound
// through its audio worklet, paced like the desktop window (live_pacing.h), on the
// browser's one thread. Machine time passes only in the retrace waits, so that is
// where the host hands the thread back to the browser: while it waits for the sound
// to play down, and at least every few milliseconds of work, so that the page never
// holds the browser up longer than that.
//
// The page's own keys (Space pauses, F goes fullscreen, the seek keys, the frame
// steps and slow motion of study_controls.h) never reach the emulated keyboard. After the show the canvas shows the
// text-mode screen with what the program printed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "hosts/line_out.h"
#include "hosts/live_pacing.h"
#include "hosts/pending_frames.h"
#include "hosts/study_controls.h"
#include "hosts/text_screen.h"
#include "hosts/tracker_states.h"
#include "hosts/tracker_view.h"
#include "pc/host.h"

namespace pc {

// Work between two yields to the browser, at most (the page stays responsive).
inline constexpr double WEB_RUN_SLICE_MS = 4;

// The snapshot on the page's canvas, and as a screenshot (PNG, 1280 x 960: what
// the desktop window's screenshots are).
void show_on_page(const Snapshot& snapshot);
void save_screenshot_on_page(const Snapshot& snapshot);

class WebHost : public Host {
 public:
  bool wants_frames() const override { return true; }
  void frame(const Snapshot& snapshot) override;
  machine_ns catch_up_time(machine_ns now) override;
  void paced(Machine& machine, machine_ns now) override;
  // While the show runs unseen up to a start point: yields and Esc as in play.
  void while_unseen(Machine& machine);
  // To the browser's console, and onto the text screen shown at the end.
  void print(std::string_view text) override;

  // After the program has ended: the text-mode screen with the end message and the
  // blinking cursor, for as long as the page stays open.
  void show_end_screen();

  // Called with each snapshot as the canvas begins to show it.
  std::function<void(const Snapshot&)> on_show;
  // The tracker view's state at each frame's snapshot, asked for while the page
  // shows the view.
  std::function<TrackerViewState(const Snapshot&)> tracker_feed;

  // A seek the viewer asked for on the page is thrown as a SeekRequest from paced
  // or while_unseen; the caller starts a new run that joins at the target, after
  // begin_again: the picture stays until the new run's first frame, and the sound
  // fades out and the new one in. A frame step's run is held at its first frame.
  void begin_again();

 private:
  using PageSound = LivePacer::Sound;

  void choose_the_sound(Machine& machine);
  void take_keys(Machine& machine, machine_ns now);
  void throw_seek_if_asked();
  void hold_while_paused(Machine& machine, machine_ns now);
  void follow_the_speed();
  void queue_sound(Machine& machine, bool heard);
  void start_sound_when_queued();
  void wait_for_the_world(Machine& machine, machine_ns now);
  void watch_the_sound();
  void rest_the_sound();
  void try_the_sound_again();
  void follow_the_sound();
  void show_due_snapshot();
  void show_on_page_with_tracker_view();
  void take_screenshot_request();
  void yield_if_due();
  double heard_frames() const;     // of the chip's sound, handed over and played
  machine_ns sound_time() const;   // the machine time being heard
  machine_ns wall_time() const;    // the machine time by the real-time clock
  static std::int64_t wall_ns();   // the page's clock
  machine_ns pacing_time() const;  // by the clock that paces the show now

  LivePacer pacer_;
  double rate_ = 0;                 // the chip's frame rate, once it has sounded
  std::int64_t queued_frames_ = 0;  // handed to the page so far
  double played_before_ = 0;        // the page's count of frames played before this run
  int dry_outs_ = 0;
  machine_ns sound_origin_ = 0;  // machine time of the first frame handed over
  double last_heard_ = 0;        // frames heard when the sound last moved on ...
  double last_progress_ms_ = 0;  // ... and when that was
  double retry_at_ms_ = 0;       // while resting: when to try the sound again
  bool told_sound_lost_ = false;
  int slowness_ = 0;            // the page's speed: 1 / 2^slowness
  bool muted_ = false;          // slow motion: the sound is off until a run at full speed
  bool rejoin_wanted_ = false;  // back at full speed: joining again at the frame shown
  bool land_held_ = false;      // a frame step's run, held at its first frame once shown
  LineOut line_out_;            // the card's own: the page has no volume of its own
  std::vector<std::int16_t> chip_sound_;

  double last_yield_ms_ = 0;

  PendingFrames pending_;
  Snapshot shown_;
  bool shown_any_ = false;
  std::vector<std::uint8_t> text_rgba_;
  TextScreen text_screen_;
  TrackerStates tracker_states_;
  TrackerView tracker_view_;
};

}  // namespace pc
