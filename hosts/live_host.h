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
// Host keys, which the emulated keyboard never sees: Alt+Enter and F11 (fullscreen),
// Pause (stops machine time and sound until pressed again), F1 (frame counter) and
// F12 (screenshot to the current folder). After the show the window shows the
// text-mode screen with what the program printed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/host.h"
#include "hosts/bare_fullscreen.h"
#include "hosts/frame_blend.h"
#include "hosts/pending_frames.h"
#include "hosts/refresh_timer.h"
#include "hosts/seek_bar.h"
#include "hosts/seek_request.h"
#include "hosts/sharp_target.h"
#include "hosts/sound_queue.h"
#include "hosts/text_screen.h"
#include "hosts/window_notice.h"
#include "hosts/line_out.h"
#include "hosts/sound_grid.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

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
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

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

  // Seeking: Left and Right (5 s back or on), Page Up and Page Down (a song
  // position), Home (the start), 1 to 5 (a scene's start) throw a SeekRequest
  // from paced or while_unseen, the sound fading out.
  // The window carries on into a new run: the picture stays until the new run's
  // first frame, whose sound fades in; the seek bar shows for a while.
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
  const std::vector<std::uint8_t>& picture() const { return picture_; }

 private:
  void open_sound();
  void handle_events(Machine& machine, machine_ns now);
  void queue_sound(Machine& machine, bool heard);
  void start_sound_when_queued();
  machine_ns heard_time() const;             // machine time of what the viewer hears and sees now
  std::int64_t queued_sound_frames() const;  // handed to the device, not yet taken by it
  void wait_for_the_world(machine_ns now);   // presenting at each refresh meanwhile
  void present_if_due();
  std::int64_t until_next_frame_due() const;  // ns; on a display with no refresh to meet
  void flush_sound();
  machine_ns wall_time() const;  // machine time by the real-time clock
  bool blending() const;
  void count_shown_until(machine_ns t);
  void present();
  void read_display_rate();
  void set_fullscreen(bool on);
  bool is_fullscreen() const;
  void present_rgb(SDL_Texture* source, SharpTarget& sharp, const std::uint8_t* rgb, int pitch);
  void draw_overlay(const Snapshot& snapshot);
  void draw_notice();
  void draw_text_line(std::string_view line, bool at_bottom);
  void draw_seek_bar();
  // The seek an SDL scancode asks for, from machine time `from`; nothing for other keys.
  static std::optional<SeekRequest> seek_for_key(int scancode, machine_ns from);
  void throw_seek_if_wanted();
  void fade_out_queued_sound();
  void hold_while_paused(Machine& machine, machine_ns now);
  void save_screenshot();
  void toggle_fullscreen_when_covered();
  std::int64_t wall_ns() const;

  Options options_;
  std::string error_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;   // 320 x 200, the snapshot's pixels
  SharpTarget sharp_;               // whole blocks of it, for the view
  SDL_Texture* text_ = nullptr;     // 720 x 400, the text-mode screen
  SharpTarget text_sharp_;          // whole blocks of it, for the view
  SDL_Texture* overlay_ = nullptr;  // the frame counter's line
  std::uint32_t audio_device_ = 0;
  SoundQueue sound_queue_{Resampler::HOST_RATE};  // the device's callback takes from it
  std::int64_t device_latency_frames_ = 0;        // from its taking a buffer to its playing it
  GridResampler resampler_;
  LineOut line_out_;
  std::vector<std::int16_t> chip_sound_, device_sound_;
  std::int64_t sound_queue_frames_;   // how much is kept queued ahead of the listener
  bool sound_playing_ = false;        // the device has started (once its queue was full)
  bool sound_given_ = false;          // this run's sound has gone into the chain
  machine_ns sound_given_until_ = 0;  // the machine time it reaches
  machine_ns last_paced_ = 0;
  std::int64_t last_present_ns_ = 0;
  RefreshTimer refresh_;
  // How long a present takes to reach the screen (drawing, scaling, handing it to
  // the display), followed as it goes: with no refresh to meet, a frame is drawn
  // that much before its sound, to be on screen as the sound plays.
  std::int64_t present_lead_ns_ = 0;
  std::int64_t last_unseen_events_ns_ = 0;
  int display_hz_ = 60;

  PendingFrames pending_;
  Snapshot shown_;             // the newest snapshot heard
  FrameBlend blend_;           // the snapshots heard since the last present
  machine_ns blended_to_ = 0;  // the time up to which they are in the blend
  std::vector<std::uint8_t> picture_ = std::vector<std::uint8_t>(320 * 200 * 3);  // on screen, RGB
  std::int64_t wall_origin_ = 0;
  machine_ns machine_origin_ = 0;
  bool started_ = false;

  BareFullscreen bare_fullscreen_;  // where no window manager would make it so
  bool fullscreen_wanted_ = false;  // Alt+Enter or F11, waiting for enough sound queued
  std::int64_t fullscreen_wanted_ns_ = 0;
  bool paused_ = false;
  bool show_counter_ = false;
  bool window_closed_ = false;
  bool shown_any_ = false;
  TextScreen text_screen_;
  WindowNotice notice_;
  std::thread screenshot_writer_;  // the last F12's file, written beside the show

  std::optional<SeekRequest> seek_wanted_;
  bool refilling_ = false;        // after a seek, until the queue is full again
  std::int64_t seek_key_ns_ = 0;  // when the seek's key came (wall clock)
  bool report_seeks_ = false;     // QUIB_REPORT_SEEKS
  SeekBarView seek_bar_view_;
  SeekBar seek_bar_;
  SDL_Texture* seek_bar_texture_ = nullptr;
  bool show_seek_bar_ = false;          // F2
  std::int64_t seek_bar_until_ns_ = 0;  // shown after a seek until then
};

}  // namespace pc
