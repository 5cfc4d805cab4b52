#include "hosts/web_host.h"

#include <algorithm>
#include <utility>

#include "hosts/live_pacing.h"
#include "hosts/seek_request.h"
#include "hosts/sharp_scaler.h"
#include "hosts/snapshot_rgb.h"
#include "hosts/web_page.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {

namespace {
// The longest single sleep while waiting for the sound: keys and the pause are
// looked at in between.
constexpr double LONGEST_SLEEP_MS = 8;
// Sound that stops being played for this long (the browser stopped its audio
// device, say) would hold the show forever: it goes on by the real-time clock.
constexpr double SOUND_STALL_MS = 1000;
// How long the show goes on without a sound that stopped before it tries it again.
constexpr double SOUND_RETRY_MS = 3000;

double frames_ns(double frames, double rate) { return frames * 1e9 / rate; }

// Mode 13h pixels through the DAC as RGBA.
void snapshot_rgba(const Snapshot& snapshot, std::vector<std::uint8_t>& rgba) {
  rgba.resize(64000 * 4);
  const RgbPalette palette = snapshot_palette(snapshot);
  std::uint8_t colours[256][4];
  for (std::size_t i = 0; i < palette.size(); ++i) {
    std::copy_n(palette[i].data(), 3, colours[i]);
    colours[i][3] = 0xFF;
  }
  for (std::size_t p = 0; p < 64000; ++p) std::copy_n(colours[snapshot.pixels[p]], 4, &rgba[p * 4]);
}

void rgb_to_rgba(const std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& rgba) {
  rgba.resize(rgb.size() / 3 * 4);
  for (std::size_t p = 0; p < rgb.size() / 3; ++p) {
    std::copy_n(&rgb[p * 3], 3, &rgba[p * 4]);
    rgba[p * 4 + 3] = 0xFF;
  }
}
}  // namespace

void show_on_page(const Snapshot& snapshot) {
  static std::vector<std::uint8_t> rgba;
  snapshot_rgba(snapshot, rgba);
  page::show_picture(rgba.data(), 320, 200, snapshot.index, static_cast<double>(snapshot.time) / 1e6);
}

void save_screenshot_on_page(const Snapshot& snapshot) {
  SharpScaler scaler(SHARP_DEFAULT_WIDTH, SHARP_DEFAULT_HEIGHT);
  const auto& rgb = scaler.rgb(snapshot);
  page::save_screenshot(rgb.data(), scaler.width(), scaler.height(), snapshot.index);
}

std::int64_t WebHost::wall_ns() { return static_cast<std::int64_t>(page::now_ms() * 1e6); }

machine_ns WebHost::wall_time() const { return pacer_.wall_time(wall_ns()); }

double WebHost::heard_frames() const {
  return std::clamp(page::sound_played() - played_before_, 0.0, static_cast<double>(queued_frames_));
}

machine_ns WebHost::sound_time() const {
  return sound_origin_ + static_cast<machine_ns>(frames_ns(heard_frames(), rate_));
}

machine_ns WebHost::pacing_time() const { return pacer_.playing() && queued_frames_ > 0 ? sound_time() : wall_time(); }

void WebHost::frame(const Snapshot& snapshot) {
  pending_.add(snapshot);
  if (tracker_feed && page::tracker_view_shown()) tracker_states_.keep(tracker_feed(snapshot));
}

void WebHost::show_on_page_with_tracker_view() {
  show_on_page(shown_);
  if (!page::tracker_view_shown()) return;
  if (const TrackerViewState* state = tracker_states_.for_frame(shown_.index)) {
    tracker_view_.draw(*state);
    page::show_tracker_view(tracker_view_.pixels(), TRACKER_VIEW_WIDTH, TRACKER_VIEW_HEIGHT);
  }
}

// Behind by the clock that paces the show: while the sound plays (or its clock has
// yet to move), the real-time clock may run ahead of it, and catching up to that
// would skip time the listener has not heard.
machine_ns WebHost::catch_up_time(machine_ns now) { return catch_up_to(now, pacing_time()); }

void WebHost::paced(Machine& machine, machine_ns now) {
  if (!pacer_.started()) choose_the_sound(machine);
  const bool caught_up = pacer_.pace(now, wall_ns());
  take_keys(machine, now);
  hold_while_paused(machine, now);
  follow_the_speed();
  throw_seek_if_asked();
  try_the_sound_again();
  queue_sound(machine, !caught_up);
  follow_the_sound();
  wait_for_the_world(machine, now);
  take_screenshot_request();
  yield_if_due();
}

void WebHost::choose_the_sound(Machine& machine) {
  // A run after a seek keeps a sound that is resting resting: it is tried again
  // when it is due.
  if (machine.gf1() == nullptr) {
    pacer_.set_sound(PageSound::none);
  } else if (pacer_.sound() != PageSound::resting) {
    pacer_.set_sound(page::has_sound() ? PageSound::filling : PageSound::resting);
    retry_at_ms_ = 0;  // as soon as the page has a sound
    // The page has said why there is none; the host says when it comes.
    told_sound_lost_ = pacer_.sound() == PageSound::resting;
  }
}

void WebHost::while_unseen(Machine& machine) {
  take_keys(machine, machine.now());
  // A frame step's run gets to its frame before the next seek is taken: steps asked
  // for meanwhile go on from that frame.
  if (!land_held_) throw_seek_if_asked();
  yield_if_due();
}

void WebHost::throw_seek_if_asked() {
  if (rejoin_wanted_ && shown_any_) {
    rejoin_wanted_ = false;
    land_held_ = page::paused();
    throw rejoin_seek(shown_.index, shown_.time);
  }
  int kind = 0;
  double value = 0;
  if (!page::next_seek(kind, value)) return;
  // From what the viewer sees.
  const machine_ns from = shown_any_ ? shown_.time : 0;
  const auto ms = static_cast<std::int64_t>(value);
  if (kind == 5) {
    if (!shown_any_) return;
    land_held_ = page::paused();
    throw rejoin_seek(shown_.index, shown_.time);
  }
  if (kind == 3 || kind == 4) {
    if (!shown_any_) return;
    land_held_ = true;
    throw step_seek(frame_step(value < 0, kind == 4), shown_.index, shown_.time);
  }
  if (kind == 1) throw SeekRequest{SeekRequest::Kind::scene, ms, from};
  if (kind == 2) throw SeekRequest{SeekRequest::Kind::song_position, ms, from};
  throw SeekRequest{SeekRequest::Kind::time, ms, from};
}

void WebHost::begin_again() {
  pending_.begin_again();
  tracker_states_.forget();
  page::cut_sound();
  played_before_ = page::sound_played();
  queued_frames_ = 0;
  // At full speed again the sound is chosen anew at the run's first pacing point.
  if (muted_ && slowness_ == 0) {
    muted_ = false;
    pacer_.set_sound(PageSound::none);
  }
  pacer_.begin_again();
  pacer_.set_slowness(slowness_, wall_ns());
}

void WebHost::follow_the_speed() {
  const int slowness = page::slowness();
  if (slowness == slowness_) return;
  const bool was_slowed = slowness_ > 0;
  slowness_ = slowness;
  page::status(slow_motion_notice(slowness));
  if (slowness == 0) {
    // Full speed: the show joins again at the frame on screen, with its sound.
    rejoin_wanted_ = true;
    return;
  }
  if (!was_slowed) {
    // The real-time clock goes on from what the viewer sees; the sound goes.
    pacer_.follow(pacing_time(), wall_ns());
    pacer_.set_sound(PageSound::resting);
    page::stop_sound();
    muted_ = true;
  }
  pacer_.set_slowness(slowness, wall_ns());
}

void WebHost::take_keys(Machine& machine, machine_ns now) {
  for (int code = page::next_key(); code >= 0; code = page::next_key())
    machine.schedule_key(now, static_cast<std::uint8_t>(code));
}

void WebHost::hold_while_paused(Machine& machine, machine_ns now) {
  // A frame step's run goes on to its first frame, and is held there.
  if (!page::paused() || (land_held_ && pending_.empty())) return;
  // Machine time stands still; the page has stopped the sound, and neither the
  // real-time clock the show is paced by nor the sound's watch counts the pause.
  const double paused_at = page::now_ms();
  if (land_held_) {
    show_due_snapshot();  // a seek's first frame is due at once
    land_held_ = false;
  } else if (shown_any_) {
    show_on_page_with_tracker_view();
  }
  while (page::paused()) {
    page::sleep_ms(50);
    take_screenshot_request();
  }
  last_yield_ms_ = page::now_ms();
  const double pause_ms = last_yield_ms_ - paused_at;
  pacer_.leave_out(static_cast<std::int64_t>(pause_ms * 1e6));
  last_progress_ms_ += pause_ms;
  if (retry_at_ms_ > 0) retry_at_ms_ += pause_ms;
  take_keys(machine, now);
  // A seek that ended the hold (a frame step) goes from the frame that stood still,
  // before any other comes due.
  throw_seek_if_asked();
}

void WebHost::queue_sound(Machine& machine, bool heard) {
  Gf1* card = machine.gf1();
  if (card == nullptr) return;
  card->advance(machine.now());
  chip_sound_.clear();
  card->take_output(chip_sound_);
  if (pacer_.sound() != PageSound::filling && !pacer_.playing()) return;
  rate_ = card->frame_rate();
  const auto frames = static_cast<std::int64_t>(chip_sound_.size() / 2);
  if (!heard) {
    // The dropped stretch is never played: the sound's clock skips it.
    sound_origin_ += static_cast<machine_ns>(frames_ns(static_cast<double>(frames), rate_));
    return;
  }
  if (frames == 0) return;
  // Played out before more came: the worklet filled the wait with silence.
  const int dry_outs = page::sound_dry_outs();
  if (dry_outs > dry_outs_) {
    dry_outs_ = dry_outs;
    pacer_.ran_dry();
  }
  // Sound that ran dry has not stalled: the watch on it starts again from here.
  if (heard_frames() >= static_cast<double>(queued_frames_)) last_progress_ms_ = page::now_ms();
  if (queued_frames_ == 0)
    sound_origin_ = machine.now() - static_cast<machine_ns>(frames_ns(static_cast<double>(frames), rate_));
  line_out_.apply(chip_sound_);
  page::queue_sound(chip_sound_.data(), static_cast<int>(frames), rate_);
  queued_frames_ += frames;
  start_sound_when_queued();
}

void WebHost::start_sound_when_queued() {
  if (pacer_.sound() != PageSound::filling) return;
  if (!pacer_.queue_full(static_cast<double>(queued_frames_) - heard_frames(), rate_)) return;
  last_heard_ = heard_frames();
  last_progress_ms_ = page::now_ms();
  page::start_sound();
}

void WebHost::follow_the_sound() {
  // While the sound plays, the real-time clock follows the sound's, so that the
  // show goes on from the same moment if the sound stops.
  if (!pacer_.playing() || heard_frames() <= 0 || heard_frames() >= static_cast<double>(queued_frames_)) return;
  pacer_.follow(sound_time(), wall_ns());
}

void WebHost::watch_the_sound() {
  if (!pacer_.playing()) return;
  const double heard = heard_frames();
  const double now_ms = page::now_ms();
  if (heard != last_heard_) {
    if (last_heard_ == 0 && told_sound_lost_) {
      told_sound_lost_ = false;
      page::status("the sound is back");
    }
    last_heard_ = heard;
    last_progress_ms_ = now_ms;
  } else if (now_ms - last_progress_ms_ > SOUND_STALL_MS && !page::paused()) {
    rest_the_sound();
  }
}

void WebHost::rest_the_sound() {
  // The show goes on from what was heard last, by the real-time clock; what is
  // still queued is never played.
  pacer_.follow(sound_time(), wall_ns());
  pacer_.set_sound(PageSound::resting);
  retry_at_ms_ = page::now_ms() + SOUND_RETRY_MS;
  page::stop_sound();
  if (!told_sound_lost_) {
    told_sound_lost_ = true;
    page::status("the browser stopped playing the sound: the show goes on without it and tries it again");
  }
}

void WebHost::try_the_sound_again() {
  if (muted_ || pacer_.sound() != PageSound::resting || page::now_ms() < retry_at_ms_ || !page::has_sound()) return;
  // From where the show stands: the queue fills again, then the sound takes over
  // the pacing once it is heard.
  played_before_ = page::sound_played();
  queued_frames_ = 0;
  pacer_.set_sound(PageSound::filling);
  retry_at_ms_ = 0;
}

void WebHost::wait_for_the_world(Machine& machine, machine_ns now) {
  // Until the sound has played all but its queue, or, without it, the real-time
  // clock has come this far; while the queue fills, not at all. The picture follows
  // the pacing clock meanwhile.
  for (;;) {
    show_due_snapshot();
    const double ahead = static_cast<double>(queued_frames_) - heard_frames();
    const double wait_ms = pacer_.wait_ns(now, wall_ns(), ahead, rate_) / 1e6;
    if (wait_ms <= 0) return;
    page::sleep_ms(std::min(wait_ms, LONGEST_SLEEP_MS));
    last_yield_ms_ = page::now_ms();
    // A pause can begin in any wait: it is spent here, not counted as time played.
    hold_while_paused(machine, now);
    watch_the_sound();
    take_screenshot_request();
  }
}

void WebHost::show_due_snapshot() {
  // The newest snapshot that is due; after a seek, the new run's first frame at once.
  const machine_ns heard = pacing_time();
  bool due = false;
  while (pending_.next_due(heard)) {
    pending_.take(shown_);
    due = true;
    if (pending_.landed()) break;
  }
  if (!due) return;
  if (on_show) on_show(shown_);
  shown_any_ = true;
  show_on_page_with_tracker_view();
}

void WebHost::take_screenshot_request() {
  if (page::screenshot_wanted() && shown_any_) save_screenshot_on_page(shown_);
}

void WebHost::yield_if_due() {
  if (page::now_ms() - last_yield_ms_ < WEB_RUN_SLICE_MS) return;
  page::yield_now();
  last_yield_ms_ = page::now_ms();
}

void WebHost::print(std::string_view text) {
  Host::print(text);
  text_screen_.print(text);
}

void WebHost::show_end_screen() {
  // The text screen refreshes at the VGA's 70.086 Hz; the cursor blinks on that count.
  const double start = page::now_ms();
  std::int64_t drawn = -1;
  for (;;) {
    const auto elapsed = static_cast<machine_ns>((page::now_ms() - start) * 1e6);
    const std::int64_t frame = Vga::retraces_begun(elapsed);
    const std::int64_t phase = frame / TextScreen::BLINK_FRAMES;
    if (phase != drawn) {
      drawn = phase;
      rgb_to_rgba(text_screen_.rgb(frame), text_rgba_);
      page::show_picture(text_rgba_.data(), TextScreen::WIDTH, TextScreen::HEIGHT, -1, 0);
    }
    const machine_ns next = retrace_start((phase + 1) * TextScreen::BLINK_FRAMES);
    page::sleep_ms(std::max(1.0, static_cast<double>(next - elapsed) / 1e6));
  }
}

}  // namespace pc
