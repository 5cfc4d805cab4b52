#include "hosts/live_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "hosts/live_pacing.h"
#include "hosts/scancodes.h"
#include "hosts/screenshot.h"
#include "hosts/snapshot_rgb.h"
#include "hosts/text_band.h"
#include "hosts/text_font.h"
#include "hosts/window_renderer.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {

namespace {
// The sound queue in the device's 48 kHz frames.
constexpr std::int64_t SOUND_QUEUE_FIRST_FRAMES = sound_queue_frames(SOUND_QUEUE_FIRST_MS, 48000);
constexpr std::int64_t SOUND_QUEUE_STEP_FRAMES = sound_queue_frames(SOUND_QUEUE_STEP_MS, 48000);
constexpr std::int64_t SOUND_QUEUE_LONGEST_FRAMES = sound_queue_frames(SOUND_QUEUE_LONGEST_MS, 48000);
// The frame counter: one line of the text font, light on a dark band.
constexpr int OVERLAY_COLUMNS = 48;
constexpr int OVERLAY_WIDTH = OVERLAY_COLUMNS * TEXT_GLYPH_WIDTH;
constexpr int OVERLAY_HEIGHT = TEXT_GLYPH_HEIGHT;
// The seek bar stays this long after a seek.
constexpr std::int64_t SEEK_BAR_NS = 2 * NS_PER_SECOND;
constexpr const char* NO_DISPLAY_ADVICE = "; try --record FILE or --headless";
// Displays give whole hertz: a 70.086 Hz mode says 70.
constexpr int VGA_HZ = 70;
constexpr std::int64_t FRAME_NS = NS_PER_SECOND / VGA_HZ;
bool near_vga_rate(int hz) { return hz >= VGA_HZ - 1 && hz <= VGA_HZ + 1; }

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// SDL's audio callback, on the device's thread: the device takes what it plays next.
void feed_device(void* queue, Uint8* stream, int bytes) {
  static_cast<SoundQueue*>(queue)->pull(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(bytes) / (SoundQueue::CHANNELS * 2), steady_ns());
}

// The display's refresh rate; 0 when it gives none (a virtual display).
int display_rate(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) return 0;
  return std::max(0, mode.refresh_rate);
}

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool asked_for_video_driver(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && SDL_strcasecmp(asked, driver) == 0;
}

// Why no window could be opened, as the viewer can mend it.
std::string missing_display() {
  if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) return "DISPLAY is not set";
  return std::string("cannot reach the display ") + std::getenv(is_set("DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY");
}

}  // namespace

LiveHost::LiveHost(Options options)
    : options_(options), line_out_(options.volume_db), sound_queue_frames_(SOUND_QUEUE_FIRST_FRAMES) {
  // For measuring: each seek's time from its key to its first frame on standard error.
  report_seeks_ = is_set("QUIB_REPORT_SEEKS");
  // Without a Wayland session, trying Wayland only prints the client library's
  // complaints: X11, else the console.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && !is_set("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("no display: ") + missing_display() + NO_DISPLAY_ADVICE;
    return;
  }
  // With no display to reach, SDL falls back to drivers that show nothing, and the
  // whole show would play unseen: only on purpose (SDL_VIDEODRIVER names them).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !asked_for_video_driver(driver)) {
    error_ = std::string("no display: ") + missing_display() + NO_DISPLAY_ADVICE;
    return;
  }
  window_ = SDL_CreateWindow("quib", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error_ = std::string("cannot open a window (") + SDL_GetError() + "); try --headless";
    return;
  }
  // Vertical sync: each refresh of the display shows one whole frame, never a tear.
  // Not on a display that gives no refresh rate: SDL would then hold each present
  // to a made-up 60 Hz, and the frames would not be shown as they fall due.
  renderer_ = create_window_renderer(window_, display_rate(window_) > 0);
  if (renderer_ == nullptr) {
    error_ = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return;
  }
  screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (screen_ == nullptr) {
    error_ = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return;
  }
  SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
  text_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, TextScreen::WIDTH,
                            TextScreen::HEIGHT);
  overlay_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, OVERLAY_WIDTH, OVERLAY_HEIGHT);
  if (text_ != nullptr) SDL_SetTextureScaleMode(text_, SDL_ScaleModeNearest);
  if (overlay_ != nullptr) {
    SDL_SetTextureScaleMode(overlay_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
  }
  if (options_.fullscreen)
    set_fullscreen(true);
  else
    read_display_rate();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  if (options_.sound) open_sound();
}

void LiveHost::open_sound() {
  // The sound library's own complaints (a missing card, a missing server) would
  // crowd the terminal: held back while the device is sought, ours says it once.
  const int terminal = ::dup(STDERR_FILENO);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (terminal >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
  if (nowhere >= 0) ::close(nowhere);
  bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (opened) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &feed_device;
    want.userdata = &sound_queue_;
    SDL_AudioSpec have{};
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    opened = audio_device_ != 0;
    // A sound card plays a buffer once the one before has played; SDL's disk and
    // dummy drivers take each at the moment it is due.
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool at_once = driver != nullptr && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
    if (opened && !at_once) device_latency_frames_ = have.samples;
  }
  if (terminal >= 0) {
    ::dup2(terminal, STDERR_FILENO);
    ::close(terminal);
  }
  if (!opened) {
    std::fprintf(stderr, "quib: no sound device (%s); playing silently\n", SDL_GetError());
    notify("no sound device: playing silently");
  }
  // The device starts once the queue is full (queue_sound): playing from the first
  // few milliseconds of sound would run dry at once.
}

LiveHost::~LiveHost() {
  if (screenshot_writer_.joinable()) screenshot_writer_.join();
  if (audio_device_ != 0) {
    SDL_CloseAudioDevice(audio_device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  sharp_.release();
  text_sharp_.release();
  for (SDL_Texture* texture : {seek_bar_texture_, overlay_, text_, screen_})
    if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // And what SDL started for itself on the way (its D-Bus connection, for one).
  SDL_Quit();
}

std::int64_t LiveHost::wall_ns() const { return steady_ns(); }

machine_ns LiveHost::wall_time() const {
  if (!started_) return 0;
  return machine_origin_ + (wall_ns() - wall_origin_);
}

std::int64_t LiveHost::queued_sound_frames() const { return sound_queue_.waiting_frames(); }

machine_ns LiveHost::heard_time() const {
  if (audio_device_ == 0 || !sound_given_) return wall_time();
  // Back from where the sound given reaches, by all that is not heard of it yet: the
  // resampler's filter, the queue, and the device's buffer.
  const double unheard = resampler_.held_frames() + static_cast<double>(sound_queue_.unheard_frames(wall_ns())) +
                         static_cast<double>(device_latency_frames_);
  return heard_through_chain(sound_given_until_, unheard, Resampler::HOST_RATE);
}

void LiveHost::frame(const Snapshot& snapshot) {
  // Shown once the world has caught up with its machine time (in paced).
  pending_.add(snapshot);
}

machine_ns LiveHost::catch_up_time(machine_ns now) { return catch_up_to(now, wall_time()); }

void LiveHost::paced(Machine& machine, machine_ns now) {
  if (!started_) {
    started_ = true;
    wall_origin_ = wall_ns();
    machine_origin_ = now;
    // A run that joins the show (after a seek) begins far from machine time 0: its
    // first stretch of sound is no catch-up, and is heard with its first frame.
    last_paced_ = now;
  }
  handle_events(machine, now);
  hold_while_paused(machine, now);
  throw_seek_if_wanted();
  // After a catch-up the sound of the missed time would arrive late: drop it, and
  // take the real-time clock from here.
  const bool caught_up = now - last_paced_ > CATCH_UP_SLACK;
  last_paced_ = now;
  if (caught_up) {
    wall_origin_ = wall_ns();
    machine_origin_ = now;
  }
  queue_sound(machine, !caught_up);
  // While the device plays, the real-time clock follows the device's, which a busy
  // machine may run a little slow or fast: the host counts as behind only once the
  // device has run dry and stayed so.
  if (sound_playing_ && queued_sound_frames() > 0) {
    wall_origin_ = wall_ns();
    machine_origin_ = heard_time();
  }
  wait_for_the_world(now);
  toggle_fullscreen_when_covered();
  present_if_due();
}

void LiveHost::wait_for_the_world(machine_ns now) {
  // Until the device has taken all but the queue's length, or, with no device, the
  // real-time clock has come this far; the picture keeps to its own times meanwhile.
  for (;;) {
    std::int64_t wait_ns = 0;
    if (audio_device_ != 0) {
      const std::int64_t over = queued_sound_frames() - sound_queue_frames_;
      if (over <= 0) return;
      wait_ns = period_time(over, 1, 48000);
    } else {
      wait_ns = now - wall_time();
      if (wait_ns <= 0) return;
    }
    present_if_due();
    const std::int64_t next_present = refresh_.at_refresh() ? refresh_.wait_ns(wall_ns()) : until_next_frame_due();
    // Never a spin: a present that could not happen now is a refresh or a frame away.
    const std::int64_t nap = std::max<std::int64_t>(std::min(wait_ns, next_present), NS_PER_MS / 4);
    std::this_thread::sleep_for(std::chrono::nanoseconds(nap));
  }
}

std::int64_t LiveHost::until_next_frame_due() const {
  if (pending_.empty()) return NS_PER_SECOND;
  return std::max<machine_ns>(0, pending_.next_time() - (heard_time() + present_lead_ns_));
}

void LiveHost::present_if_due() {
  const std::int64_t now_ns = wall_ns();
  if (!refresh_.due(now_ns)) return;
  refresh_.passed(now_ns);
  // The newest snapshot that is due, or the blend of those due since the last present.
  const machine_ns heard = heard_time() + (refresh_.at_refresh() ? 0 : present_lead_ns_);
  bool due = false;
  while (pending_.next_due(heard)) {
    count_shown_until(pending_.next_time());
    pending_.take(shown_);
    due = true;
  }
  if (!due) return;
  // Drawing the picture takes the longest: while the sound queue is less than half
  // full, the sound comes first and frames are dropped, up to a few in a row. Not
  // while it fills after a seek, which shows the new run from its first sound on.
  const bool sound_short = sound_playing_ && !refilling_ && queued_sound_frames() < sound_queue_frames_ / 2;
  if (sound_short && now_ns - last_present_ns_ < LONGEST_UNSHOWN_NS) return;
  if (pending_.landed() && report_seeks_)
    std::fprintf(stderr, "quib: seek to %.3f s shown %.1f ms after its key\n", static_cast<double>(shown_.time) / 1e9,
                 static_cast<double>(now_ns - seek_key_ns_) / 1e6);
  last_present_ns_ = now_ns;
  if (blending()) {
    count_shown_until(heard);
    picture_ = rgb_8bit(blend_.take());
  } else {
    picture_ = snapshot_rgb(shown_);
  }
  present();
}

bool LiveHost::blending() const { return options_.blend && !near_vga_rate(display_hz_); }

void LiveHost::count_shown_until(machine_ns t) {
  if (!blending()) return;
  // After a pause or a catch-up, only the last stretch: what the display last showed
  // is long gone.
  const machine_ns from = std::max({blended_to_, shown_.time, t - LONGEST_UNSHOWN_NS});
  blend_.add(shown_, t - from);
  blended_to_ = std::max(blended_to_, t);
}

void LiveHost::while_unseen(Machine& machine) {
  // Every retrace would be thousands a second: a twentieth of a second apart.
  if (wall_ns() - last_unseen_events_ns_ < NS_PER_SECOND / 20) return;
  last_unseen_events_ns_ = wall_ns();
  handle_events(machine, machine.now());
  throw_seek_if_wanted();
}

void LiveHost::queue_sound(Machine& machine, bool heard) {
  Gf1* card = machine.gf1();
  if (card == nullptr) return;
  card->advance(machine.now());
  chip_sound_.clear();
  card->take_output(chip_sound_);
  if (audio_device_ == 0) return;
  // Given up to now, heard or not: a stretch dropped (after a catch-up) never
  // reaches the device, and the clock skips it.
  sound_given_ = true;
  sound_given_until_ = machine.now();
  if (!heard || chip_sound_.empty()) return;
  line_out_.apply(chip_sound_);
  // On the offline host's grid: the device plays the very samples of --wav, and the
  // clock's machine time is the card's.
  device_sound_.clear();
  resampler_.push(chip_sound_, card->run(), device_sound_);
  // Played out before more came: the device filled the wait with silence. (Not
  // after a seek, where it plays on while the new run's sound comes.)
  if (sound_queue_.ran_dry() && sound_playing_ && !refilling_)
    sound_queue_frames_ = std::min(sound_queue_frames_ + SOUND_QUEUE_STEP_FRAMES, SOUND_QUEUE_LONGEST_FRAMES);
  if (device_sound_.empty()) return;
  sound_queue_.push(device_sound_.data(), device_sound_.size() / SoundQueue::CHANNELS);
  start_sound_when_queued();
}

void LiveHost::start_sound_when_queued() {
  const bool full = queued_sound_frames() >= sound_queue_frames_;
  if (full) refilling_ = false;
  if (!sound_playing_ && full) {
    sound_playing_ = true;
    SDL_PauseAudioDevice(audio_device_, 0);
  }
}

void LiveHost::flush_sound() {
  if (audio_device_ == 0) return;
  device_sound_.clear();
  resampler_.flush(device_sound_);
  sound_queue_.push(device_sound_.data(), device_sound_.size() / SoundQueue::CHANNELS);
  // A show shorter than the queue is heard too.
  if (!sound_playing_) {
    sound_playing_ = true;
    SDL_PauseAudioDevice(audio_device_, 0);
  }
}

void LiveHost::present() {
  shown_any_ = true;
  const std::int64_t begun = wall_ns();
  present_rgb(screen_, sharp_, picture_.data(), SCREEN_WIDTH * 3);
  if (show_counter_) draw_overlay(shown_);
  draw_notice();
  draw_seek_bar();
  SDL_RenderPresent(renderer_);
  // An eighth of each new time: steady against the odd slow one; never more than a
  // frame (a stall is not the renderer's pace).
  const std::int64_t took = std::min<std::int64_t>(wall_ns() - begun, FRAME_NS);
  present_lead_ns_ += (took - present_lead_ns_) / 8;
}

void LiveHost::present_rgb(SDL_Texture* source, SharpTarget& sharp_target, const std::uint8_t* rgb, int pitch) {
  SDL_UpdateTexture(source, nullptr, rgb, pitch);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The largest 4:3 rectangle in the window, centred.
  SDL_Rect view{0, 0, w, h};
  if (w * 3 > h * 4) {
    view.w = h * 4 / 3;
    view.x = (w - view.w) / 2;
  } else {
    view.h = w * 3 / 4;
    view.y = (h - view.h) / 2;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  int source_w = 0, source_h = 0;
  SDL_QueryTexture(source, nullptr, nullptr, &source_w, &source_h);
  SDL_Texture* sharp = sharp_target.for_view(renderer_, source_w, source_h, view.w, view.h);
  if (sharp != nullptr && SDL_SetRenderTarget(renderer_, sharp) == 0) {
    SDL_RenderCopy(renderer_, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, sharp, nullptr, &view);
  } else {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source, nullptr, &view);
  }
}

void LiveHost::draw_overlay(const Snapshot& snapshot) {
  char line[OVERLAY_COLUMNS + 1];
  const long long ms = snapshot.time / NS_PER_MS;
  std::snprintf(line, sizeof line, " frame %lld  %lld:%02lld.%03lld%s ", static_cast<long long>(snapshot.index),
                ms / 60000, ms / 1000 % 60, ms % 1000, paused_ ? "  paused" : "");
  draw_text_line(line, false);
}

void LiveHost::draw_notice() {
  const std::string line = notice_.at(wall_ns());
  if (!line.empty()) draw_text_line(" " + line + " ", true);
}

void LiveHost::draw_text_line(std::string_view line, bool at_bottom) {
  if (overlay_ == nullptr) return;
  std::vector<std::uint32_t> pixels;
  const int width = draw_text_band(line, OVERLAY_WIDTH, pixels);
  SDL_UpdateTexture(overlay_, nullptr, pixels.data(), OVERLAY_WIDTH * 4);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Twice the font's size on a 1280-wide window; never smaller than the font.
  const int scale = std::max(1, w / 640);
  const SDL_Rect from{0, 0, width, OVERLAY_HEIGHT};
  const int y = at_bottom ? h - (8 + OVERLAY_HEIGHT) * scale : 8 * scale;
  const SDL_Rect to{8 * scale, y, from.w * scale, from.h * scale};
  SDL_RenderCopy(renderer_, overlay_, &from, &to);
}

void LiveHost::notify(std::string line) { notice_.post(std::move(line), wall_ns()); }

void LiveHost::hold_while_paused(Machine& machine, machine_ns now) {
  if (!paused_) return;
  // Machine time stands still: no sound is played and the real-time clock the
  // show is paced by does not count the pause.
  const std::int64_t paused_at = wall_ns();
  sound_queue_.hold();  // fading out, as at a seek, and back in at the end
  if (shown_any_) present();
  while (paused_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    handle_events(machine, now);
    toggle_fullscreen_when_covered();
    // Redrawn now and then: the window may have been uncovered or resized.
    if (shown_any_ && wall_ns() - last_present_ns_ > 100 * NS_PER_MS) {
      last_present_ns_ = wall_ns();
      present();
    }
  }
  sound_queue_.release();
  wall_origin_ += wall_ns() - paused_at;
}

void LiveHost::save_screenshot() {
  if (!shown_any_) return;
  // Scaling and compressing take longer than a frame: done beside the show, so
  // that neither the picture nor the sound waits for them.
  if (screenshot_writer_.joinable()) screenshot_writer_.join();
  const std::string path = next_screenshot_name(".");
  screenshot_writer_ = std::thread([this, path, snapshot = shown_] {
    std::string error;
    if (write_screenshot(snapshot, path, error)) {
      std::fprintf(stderr, "quib: saved %s (frame %lld)\n", path.c_str(), static_cast<long long>(snapshot.index));
      notify("saved " + std::filesystem::path(path).filename().string());
    } else {
      std::fprintf(stderr, "quib: %s\n", error.c_str());
      notify(error);
    }
  });
}

void LiveHost::print(std::string_view text) {
  Host::print(text);
  text_screen_.print(text);
}

void LiveHost::show_end_screen() {
  flush_sound();
  if (window_closed_ || text_ == nullptr) return;
  // The text screen refreshes at the VGA's 70.086 Hz, like mode 13h; the cursor
  // blinks on that count.
  const std::int64_t start = wall_ns();
  std::int64_t drawn = -1;
  for (;;) {
    const std::int64_t elapsed = wall_ns() - start;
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
      const auto rgb = text_screen_.rgb(frame);
      present_rgb(text_, text_sharp_, rgb.data(), TextScreen::WIDTH * 3);
      SDL_RenderPresent(renderer_);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void LiveHost::toggle_fullscreen_when_covered() {
  if (!fullscreen_wanted_) return;
  // The switch holds the host up for a tenth of a second or more (the window and
  // its drawing surface are made anew): done once the queued sound covers that, or
  // after half a second in any case.
  const bool covered = !sound_playing_ || paused_ || queued_sound_frames() >= sound_queue_frames_ * 3 / 4;
  if (!covered && wall_ns() - fullscreen_wanted_ns_ < NS_PER_SECOND / 2) return;
  fullscreen_wanted_ = false;
  set_fullscreen(!is_fullscreen());
}

bool LiveHost::is_fullscreen() const {
  // Either kind of SDL's fullscreen has this bit.
  return bare_fullscreen_.on() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void LiveHost::set_fullscreen(bool on) {
  if (!has_window_manager(window_)) {
    bare_fullscreen_.set(window_, on);
    read_display_rate();
    return;
  }
  // At the VGA's 70 Hz where the display offers that rate at its desktop size: every
  // frame is then shown as it came. Otherwise over the desktop, at its own rate.
  bool vga_mode = false;
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_DisplayMode wanted{}, closest{};
  if (on && SDL_GetDesktopDisplayMode(display, &wanted) == 0) {
    wanted.refresh_rate = VGA_HZ;
    vga_mode = SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr &&
               near_vga_rate(closest.refresh_rate) && SDL_SetWindowDisplayMode(window_, &closest) == 0 &&
               SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
  }
  if (!vga_mode) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  read_display_rate();
}

void LiveHost::read_display_rate() {
  // A display that gives no rate has no refresh to meet: each frame shows as it
  // falls due, as on a 70 Hz one.
  const int given = display_rate(window_);
  const int hz = given > 0 ? given : options_.unknown_display_hz;
  display_hz_ = hz > 0 ? hz : VGA_HZ;
  refresh_.set_rate(hz);
}

void LiveHost::handle_events(Machine& machine, machine_ns now) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
      read_display_rate();
    } else if (event.type == SDL_QUIT) {
      // Closing the window is Esc (and ends a pause).
      window_closed_ = true;
      paused_ = false;
      machine.schedule_key(now, SCAN_ESC);
      machine.schedule_key(now, SCAN_ESC | BREAK_BIT);
    } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      const SDL_Keysym key = event.key.keysym;
      const bool down = event.type == SDL_KEYDOWN;
      const bool first = down && event.key.repeat == 0;
      // Host keys, which a DOS program could never see.
      if (key.scancode == SDL_SCANCODE_F11 || (key.scancode == SDL_SCANCODE_RETURN && (key.mod & KMOD_ALT) != 0)) {
        if (first && !fullscreen_wanted_) {
          fullscreen_wanted_ = true;
          fullscreen_wanted_ns_ = wall_ns();
        }
        continue;
      }
      if (key.scancode == SDL_SCANCODE_PAUSE) {
        if (first) paused_ = !paused_;
        continue;
      }
      // From what the viewer sees.
      if (const auto seek = seek_for_key(key.scancode, shown_any_ ? shown_.time : 0)) {
        if (first && !seek_wanted_) {
          seek_wanted_ = seek;
          paused_ = false;
          seek_key_ns_ = wall_ns();
        }
        continue;
      }
      if (key.scancode == SDL_SCANCODE_F2) {
        if (first) {
          show_seek_bar_ = !show_seek_bar_;
          if (shown_any_) present();
        }
        continue;
      }
      if (key.scancode == SDL_SCANCODE_F1) {
        if (first) {
          show_counter_ = !show_counter_;
          if (shown_any_) present();
        }
        continue;
      }
      if (key.scancode == SDL_SCANCODE_F12) {
        if (first) save_screenshot();
        continue;
      }
      if (event.key.repeat != 0) continue;
      const std::uint8_t code = pc_scan_code(key.scancode);
      if (code == 0) continue;
      // While paused the keyboard is held, but for Esc, which still ends the show.
      if (paused_) {
        if (code != SCAN_ESC || !down) continue;
        paused_ = false;
      }
      machine.schedule_key(now, down ? code : static_cast<std::uint8_t>(code | BREAK_BIT));
    }
  }
}

// ---- Seeking ----------------------------------------------------------------------

std::optional<SeekRequest> LiveHost::seek_for_key(int scancode, machine_ns from) {
  using Kind = SeekRequest::Kind;
  const auto ms = from / NS_PER_MS;
  switch (scancode) {
    case SDL_SCANCODE_LEFT: return SeekRequest{Kind::time, std::max<std::int64_t>(0, ms - 5000), from};
    case SDL_SCANCODE_RIGHT: return SeekRequest{Kind::time, ms + 5000, from};
    case SDL_SCANCODE_PAGEUP: return SeekRequest{Kind::song_position, -1, from};
    case SDL_SCANCODE_PAGEDOWN: return SeekRequest{Kind::song_position, 1, from};
    case SDL_SCANCODE_HOME: return SeekRequest{Kind::time, 0, from};
    case SDL_SCANCODE_1:
    case SDL_SCANCODE_2:
    case SDL_SCANCODE_3:
    case SDL_SCANCODE_4:
    case SDL_SCANCODE_5: return SeekRequest{Kind::scene, scancode - SDL_SCANCODE_1 + 1, from};
    default: return std::nullopt;
  }
}

void LiveHost::throw_seek_if_wanted() {
  if (!seek_wanted_) return;
  const SeekRequest seek = *seek_wanted_;
  seek_wanted_.reset();
  fade_out_queued_sound();
  throw seek;
}

void LiveHost::fade_out_queued_sound() {
  if (audio_device_ != 0) sound_queue_.cut();
}

void LiveHost::begin_again() {
  // The new run's first frame shows with its sound, which plays on from the cut.
  pending_.begin_again(PendingFrames::Landing::with_its_sound);
  resampler_.begin_again();  // the old stream's tail is never heard
  sound_given_ = false;
  started_ = false;
  last_paced_ = 0;
  blend_.take();
  blended_to_ = 0;
  refilling_ = sound_playing_;
  seek_bar_until_ns_ = wall_ns() + SEEK_BAR_NS;
}

void LiveHost::set_seek_bar(std::vector<machine_ns> scene_starts, machine_ns length) {
  seek_bar_view_.scene_starts = std::move(scene_starts);
  seek_bar_view_.length = length;
}

void LiveHost::draw_seek_bar() {
  if (!show_seek_bar_ && wall_ns() > seek_bar_until_ns_) return;
  if (seek_bar_texture_ == nullptr) {
    seek_bar_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                          SeekBar::WIDTH, SeekBar::HEIGHT);
    if (seek_bar_texture_ == nullptr) return;
    SDL_SetTextureBlendMode(seek_bar_texture_, SDL_BLENDMODE_BLEND);
  }
  seek_bar_view_.position = shown_.time;
  SDL_UpdateTexture(seek_bar_texture_, nullptr, seek_bar_.draw(seek_bar_view_).data(), SeekBar::WIDTH * 4);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Across the bottom of the window, as wide as it allows.
  const int width = std::min(w - 16, std::max(SeekBar::WIDTH, w * 3 / 4));
  const int height = width * SeekBar::HEIGHT / SeekBar::WIDTH;
  const SDL_Rect to{(w - width) / 2, h - height - 8, width, height};
  SDL_RenderCopy(renderer_, seek_bar_texture_, nullptr, &to);
}

}  // namespace pc
