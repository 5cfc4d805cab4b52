#include "hosts/live_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "hosts/wall_clock.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {

LiveHost::LiveHost(Options options)
    : options_(options), window_(options.fullscreen, options.unknown_display_hz), sound_(options.volume_db, pacer_) {
  // For measuring: each seek's time from its key to its first frame on standard error.
  const char* report = std::getenv("QUIB_REPORT_SEEKS");
  report_seeks_ = report != nullptr && *report != '\0';
  if (!ok()) return;
  follow_display_rate();
  if (options_.sound && !sound_.open()) notify("no sound device: playing silently");
}

LiveHost::~LiveHost() = default;

machine_ns LiveHost::heard_time() const {
  const std::int64_t now_ns = steady_ns();
  return sound_.heard(now_ns).value_or(pacer_.wall_time(now_ns));
}

machine_ns LiveHost::catch_up_time(machine_ns now) { return catch_up_to(now, pacer_.wall_time(steady_ns())); }

void LiveHost::paced(Machine& machine, machine_ns now) {
  const bool caught_up = pacer_.pace(now, steady_ns());
  handle_events(machine, now);
  hold_while_paused(machine, now);
  throw_seek_if_wanted();
  sound_.queue(machine, !caught_up);
  // While the device plays, the real-time clock follows the device's, which a busy
  // machine may run a little slow or fast: the host counts as behind only once the
  // device has run dry and stayed so.
  if (pacer_.playing() && sound_.queued_frames() > 0) pacer_.follow(heard_time(), steady_ns());
  wait_for_the_world(now);
  toggle_fullscreen_when_covered();
  present_if_due();
}

void LiveHost::wait_for_the_world(machine_ns now) {
  // Until the device has taken all but the queue's length, or, with no device, the
  // real-time clock has come this far; the picture keeps to its own times meanwhile.
  for (;;) {
    const double wait_ns =
        pacer_.wait_ns(now, steady_ns(), static_cast<double>(sound_.queued_frames()), LiveSound::RATE);
    if (wait_ns <= 0) return;
    present_if_due();
    const RefreshTimer& refresh = window_.refresh();
    const std::int64_t next_present = refresh.at_refresh() ? refresh.wait_ns(steady_ns()) : until_next_frame_due();
    // Never a spin: a present that could not happen now is a refresh or a frame away.
    const std::int64_t nap =
        std::max<std::int64_t>(std::min(static_cast<std::int64_t>(wait_ns), next_present), NS_PER_MS / 4);
    std::this_thread::sleep_for(std::chrono::nanoseconds(nap));
  }
}

std::int64_t LiveHost::until_next_frame_due() const {
  if (!frames_.waiting()) return NS_PER_SECOND;
  return frames_.until_next_due(heard_time() + window_.present_lead_ns());
}

void LiveHost::present_if_due() {
  const std::int64_t now_ns = steady_ns();
  RefreshTimer& refresh = window_.refresh();
  if (!refresh.due(now_ns)) return;
  refresh.passed(now_ns);
  // The newest snapshot that is due, or the blend of those due since the last present.
  const machine_ns heard = heard_time() + (refresh.at_refresh() ? 0 : window_.present_lead_ns());
  if (!frames_.take_due(heard)) return;
  // Drawing the picture takes the longest: while the sound queue is less than half
  // full, the sound comes first and frames are dropped, up to a few in a row. Not
  // while it fills after a seek, which shows the new run from its first sound on.
  const bool sound_short =
      pacer_.playing() && !sound_.refilling() && sound_.queued_frames() < pacer_.queue_frames(LiveSound::RATE) / 2;
  if (sound_short && now_ns - last_present_ns_ < LONGEST_UNSHOWN_NS) return;
  const bool landed = frames_.landed();
  last_present_ns_ = now_ns;
  frames_.make_picture(heard);
  present();
  if (landed) report_landing();
}

void LiveHost::report_landing() const {
  // Once the picture is on screen.
  if (!report_seeks_) return;
  std::fprintf(stderr, "quib: seek to %.3f s shown %.1f ms after its key\n",
               static_cast<double>(frames_.shown().time) / 1e9, static_cast<double>(steady_ns() - seek_key_ns_) / 1e6);
}

void LiveHost::frame(const Snapshot& snapshot) {
  frames_.add(snapshot);
  if (tracker_.shown() && tracker_feed) tracker_.keep(tracker_feed(snapshot));
}

void LiveHost::present() {
  window_.draw_screen(frames_.picture().data(), tracker_.cover(window_.renderer(), frames_.shown()));
  tracker_.draw(window_.renderer(), frames_.shown());
  overlay_.draw(window_.renderer(), frames_.shown(), modes_.paused(), steady_ns());
  window_.present();
}

void LiveHost::while_unseen(Machine& machine) {
  // Every retrace would be thousands a second: a twentieth of a second apart.
  if (steady_ns() - last_unseen_events_ns_ < NS_PER_SECOND / 20) return;
  last_unseen_events_ns_ = steady_ns();
  handle_events(machine, machine.now());
  throw_seek_if_wanted();
}

void LiveHost::notify(std::string line) { overlay_.notify(std::move(line), steady_ns()); }

void LiveHost::hold_while_paused(Machine& machine, machine_ns now) {
  // A frame step's run goes on to its first frame, and is held there.
  if (!modes_.paused() || (land_held_ && !frames_.waiting())) return;
  // Machine time stands still: no sound is played and the real-time clock the
  // show is paced by does not count the pause.
  const std::int64_t paused_at = steady_ns();
  sound_.hold();  // fading out, as at a seek, and back in at the end
  show_held_frame();
  // Until the pause ends, or a frame step asks for another run.
  while (modes_.paused() && !seek_wanted_) {
    // Woken by the next key at once (a frame step), else a hundredth of a second on.
    SDL_WaitEventTimeout(nullptr, 10);
    handle_events(machine, now);
    toggle_fullscreen_when_covered();
    // Redrawn now and then: the window may have been uncovered or resized.
    if (frames_.any_shown() && steady_ns() - last_present_ns_ > 100 * NS_PER_MS) {
      last_present_ns_ = steady_ns();
      present();
    }
  }
  sound_.release();
  pacer_.leave_out(steady_ns() - paused_at);
}

void LiveHost::show_held_frame() {
  // A frame step's first frame is due at once; in any pause, what has come due.
  if (frames_.take_due(heard_time())) {
    const bool landed = frames_.landed();
    frames_.make_still_picture();
    present();
    last_present_ns_ = steady_ns();
    if (landed) report_landing();
    land_held_ = false;
  } else if (frames_.any_shown()) {
    present();
  }
}

void LiveHost::print(std::string_view text) {
  Host::print(text);
  text_screen_.print(text);
}

void LiveHost::show_end_screen() {
  sound_.flush();
  if (window_closed_) return;
  // The text screen refreshes at the VGA's 70.086 Hz, like mode 13h; the cursor
  // blinks on that count.
  const std::int64_t start = steady_ns();
  std::int64_t drawn = -1;
  for (;;) {
    const std::int64_t elapsed = steady_ns() - start;
    if (elapsed >= END_SCREEN_SECONDS * NS_PER_SECOND) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return;
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0) return;
      if (event.type == SDL_WINDOWEVENT) drawn = -1;
    }
    const std::int64_t frame = Vga::retraces_begun(elapsed);
    const std::int64_t phase = frame / TextScreen::BLINK_FRAMES;
    if (phase != drawn) {
      drawn = phase;
      if (!window_.draw_text_screen(text_screen_.rgb(frame).data())) return;
      window_.present();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void LiveHost::toggle_fullscreen_when_covered() {
  if (!modes_.fullscreen_asked()) return;
  const bool covered =
      !pacer_.playing() || modes_.paused() || sound_.queued_frames() >= pacer_.queue_frames(LiveSound::RATE) * 3 / 4;
  if (!modes_.fullscreen_due(covered, steady_ns())) return;
  window_.set_fullscreen(!window_.is_fullscreen());
  follow_display_rate();
}

void LiveHost::follow_display_rate() { frames_.set_blending(options_.blend && !near_vga_rate(window_.display_hz())); }

void LiveHost::handle_events(Machine& machine, machine_ns now) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
      window_.read_display_rate();
      follow_display_rate();
    } else if (event.type == SDL_QUIT) {
      // Closing the window is Esc (and ends a pause).
      window_closed_ = true;
      modes_.end_pause();
      machine.schedule_key(now, SCAN_ESC);
      machine.schedule_key(now, SCAN_ESC | BREAK_BIT);
    } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      // Seeks from what the viewer sees.
      const machine_ns seen = frames_.any_shown() ? frames_.shown().time : 0;
      const WindowKey key = window_key(event.key.keysym.scancode, event.key.keysym.mod, seen);
      // When the key came, by the event's time (milliseconds on SDL's clock).
      key_ns_ = steady_ns() - static_cast<std::int64_t>(SDL_GetTicks() - event.key.timestamp) * NS_PER_MS;
      take_key(key, event.type == SDL_KEYDOWN, event.key.repeat != 0, machine, now);
    }
  }
}

void LiveHost::take_key(const WindowKey& key, bool down, bool repeat, Machine& machine, machine_ns now) {
  using Action = WindowKey::Action;
  // The host's keys act once, as they go down.
  const bool first = down && !repeat;
  switch (key.action) {
    case Action::none: return;
    case Action::fullscreen:
      if (first) modes_.ask_fullscreen(steady_ns());
      return;
    case Action::pause:
      if (first) modes_.toggle_pause();
      return;
    case Action::seek:
      if (first) ask_seek(*key.seek, false);
      return;
    case Action::step:
      // While the show plays, the first press pauses. Paused, a step repeats while
      // held down, from the frame that stands still once the step before has shown it.
      if (!modes_.paused()) {
        if (first) modes_.toggle_pause();
      } else if (down && frames_.any_shown() && !land_held_) {
        ask_seek(step_seek(key.step, frames_.shown().index, frames_.shown().time), true);
      }
      return;
    case Action::slower:
    case Action::faster:
      if (first) change_speed(key.action == Action::faster);
      return;
    case Action::seek_bar:
    case Action::frame_counter:
      if (!first) return;
      if (key.action == Action::seek_bar)
        overlay_.toggle_seek_bar();
      else
        overlay_.toggle_counter();
      if (frames_.any_shown()) present();
      return;
    case Action::tracker_view:
      if (!first) return;
      tracker_.toggle();
      if (frames_.any_shown()) present();
      return;
    case Action::channel:
      if (first) toggle_channel(key.channel);
      return;
    case Action::screenshot:
      if (first && frames_.any_shown())
        screenshots_.save(frames_.shown(), [this](std::string line) { notify(std::move(line)); });
      return;
    case Action::emulated:
      if (repeat) return;
      // While paused the keyboard is held, but for Esc, which still ends the show.
      if (modes_.paused()) {
        if (key.scan_code != SCAN_ESC || !down) return;
        modes_.end_pause();
      }
      machine.schedule_key(now, down ? key.scan_code : static_cast<std::uint8_t>(key.scan_code | BREAK_BIT));
      return;
  }
}

void LiveHost::ask_seek(const SeekRequest& seek, bool held) {
  if (seek_wanted_) return;
  seek_wanted_ = seek;
  land_held_ = held;
  if (!held) modes_.end_pause();
  seek_key_ns_ = key_ns_;
}

void LiveHost::change_speed(bool faster) {
  const bool was_slowed = slow_.slowed();
  if (!(faster ? slow_.faster() : slow_.slower())) return;
  notify(slow_.notice());
  if (!slow_.slowed()) {
    // Full speed: the show joins again at the frame on screen, with its sound
    // (begin_again gives the pacing back to it).
    if (frames_.any_shown()) {
      ask_seek(rejoin_seek(frames_.shown().index, frames_.shown().time), modes_.paused());
      return;
    }
    sound_.unmute();
  } else if (!was_slowed) {
    // The real-time clock goes on from what the viewer sees; the sound goes.
    pacer_.follow(heard_time(), steady_ns());
    sound_.mute();
  }
  pacer_.set_slowness(slow_.halvings(), steady_ns());
}

void LiveHost::throw_seek_if_wanted() {
  if (!seek_wanted_) return;
  const SeekRequest seek = *seek_wanted_;
  seek_wanted_.reset();
  sound_.cut();  // fading out
  throw seek;
}

void LiveHost::toggle_channel(int channel) {
  const std::uint32_t all = (1u << TRACKER_CHANNELS) - 1;
  const std::uint32_t heard = channel == 0 ? ALL_VOICES_HEARD : heard_channels_ ^ (1u << (channel - 1));
  if ((heard & all) == (heard_channels_ & all)) return;
  heard_channels_ = heard;
  std::string line = "heard:";
  for (int c = 1; c <= TRACKER_CHANNELS; ++c)
    if ((heard & (1u << (c - 1))) != 0) line.append({' ', static_cast<char>('0' + c)});
  notify((heard & all) == all ? "every channel heard" : (heard & all) == 0 ? "every channel muted" : line);
  // The card's mix changes from the frame on screen, in a run of its own: a
  // snapshot holds sound already mixed, so a run with channels muted keeps its own.
  if (frames_.any_shown()) ask_seek(rejoin_seek(frames_.shown().index, frames_.shown().time), modes_.paused());
}

void LiveHost::begin_again() {
  tracker_.forget();
  // The new run's first frame shows with its sound, which plays on from the cut.
  // A frame step's first frame shows at once, and its run is held there (paused).
  frames_.begin_again(land_held_ ? PendingFrames::Landing::at_once : PendingFrames::Landing::with_its_sound);
  if (!slow_.slowed()) sound_.unmute();
  sound_.begin_again();
  pacer_.begin_again();
  pacer_.set_slowness(slow_.halvings(), steady_ns());
  overlay_.seeked(steady_ns());
}

void LiveHost::set_seek_bar(std::vector<machine_ns> scene_starts, machine_ns length) {
  overlay_.set_seek_bar(std::move(scene_starts), length);
}

}  // namespace pc
