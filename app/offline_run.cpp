#include "app/offline_run.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/output_checks.h"
#include "app/progress_bar.h"
#include "app/show_run.h"
#include "app/stop_request.h"
#include "app/timeline_writer.h"
#include "app/tracker_feed.h"
#include "hosts/offline_host.h"
#include "hosts/output_file.h"
#include "hosts/screenshot.h"
#include "hosts/tracker_view.h"
#include "hosts/unfinished_files.h"
#include "hosts/video_recorder.h"
#include "hosts/wav_writer.h"

namespace quib::app {

namespace {

// The module's channels, one stem each.
constexpr int STEM_CHANNELS = 6;

// Where the progress bar expects the show to end.
constexpr pc::machine_ns SHOW_LENGTH = SHOW_MS * pc::NS_PER_MS;

// Every file the run writes, for the checks made before it starts.
std::vector<PlannedOutput> planned_outputs(const Options& o) {
  std::vector<PlannedOutput> planned;
  auto plan = [&](const char* option, const std::string& name, bool folder, bool streams) {
    if (!name.empty()) planned.push_back({option, name, folder, streams});
  };
  plan("--timeline", o.timeline_file, false, true);
  plan("--wav", o.wav_file, false, true);
  plan("--record", o.record_file, false, false);
  if (o.screenshot_at_ms) plan("--screenshot-at", o.screenshot_file, false, false);
  plan("--frames", o.frames_dir, true, false);
  return planned;
}

std::string show_time(pc::machine_ns t) {
  char text[24];
  format_show_time(t, text, sizeof text);
  return text;
}

// The outputs of one offline run, from the checks before it to the last byte.
class OfflineRun {
 public:
  // `show_printed`: the program's end message goes to the terminal.
  explicit OfflineRun(const Options& options, bool show_printed = true) : o_(options), show_printed_(show_printed) {}
  ~OfflineRun() {
    for (const int slot : unfinished_) pc::drop_unfinished_file(slot);
  }
  OfflineRun(const OfflineRun&) = delete;
  OfflineRun& operator=(const OfflineRun&) = delete;

  // Checks and opens every output; an exit code when one is refused.
  std::optional<int> open_outputs();
  int run();

 private:
  void wire(ShowRun& run, pc::OfflineHost& host);
  void pass_sound_on(pc::OfflineHost& host);
  void watch_for_stop(pc::Machine& machine, const pc::OfflineHost& host);
  int finish(ShowRun& run, pc::OfflineHost& host, int code);
  void say_what_was_recorded(pc::machine_ns ended_at) const;
  int refuse(const std::string& why) const;

  bool recording() const { return !o_.record_file.empty(); }
  pc::RecordingOptions recording_options() const {
    return {o_.record_file, o_.record_width, o_.record_height, o_.lossless, o_.record_fps, o_.frame_blend};
  }
  bool timeline_wanted() const { return !o_.timeline_file.empty(); }
  bool wav_wanted() const { return !o_.wav_file.empty(); }

  const Options& o_;
  bool show_printed_;
  // Ctrl+C, SIGTERM, SIGHUP and Esc at the terminal, heard from the checks on.
  StopRequests stop_;
  std::vector<int> unfinished_;  // the outputs' temporaries, for a second signal
  std::string error_;
  pc::VideoRecorder recorder_;
  TimelineWriter timeline_;
  pc::WavWriter wav_;
  std::optional<ProgressBar> progress_;
  std::unique_ptr<pc::Snapshot> screenshot_;
  std::unique_ptr<pc::TrackerView> tracker_;
  pc::machine_ns screenshot_at_ = 0;
  bool stopping_ = false;
};

int OfflineRun::refuse(const std::string& why) const {
  const int code = fail(why);
  return stop_.by_signal() ? 130 : code;
}

std::optional<int> OfflineRun::open_outputs() {
  const auto outputs = check_outputs(planned_outputs(o_), error_);
  if (!outputs) return fail(error_);
  // A recording quib cannot make is refused before anything is opened.
  if (recording() && !pc::VideoRecorder::check(recording_options(), error_)) return fail(error_);
  for (const pc::OutputTarget& output : *outputs) {
    if (output.standard_output) pc::keep_standard_output_for_data();
    // The recording's temporary is FFmpeg's to write, so held here, before it exists.
    if (!output.direct()) unfinished_.push_back(pc::add_unfinished_file(output.temporary));
  }
  // Opening a FIFO waits for its reader, where a stop can come.
  if (recording() && !recorder_.open(recording_options(), error_)) return refuse(error_);
  if (timeline_wanted() && !timeline_.open(o_.timeline_file, error_)) return refuse(error_);
  if (wav_wanted() && !wav_.open(o_.wav_file, pc::VideoRecorder::SOUND_RATE, error_)) return refuse(error_);
  if (!o_.frames_dir.empty() && !make_frames_folder(o_.frames_dir, error_)) return refuse(error_);
  return std::nullopt;
}

// The card's sound as it comes, to the recorder and the WAV file: none is held.
void OfflineRun::pass_sound_on(pc::OfflineHost& host) {
  std::vector<std::int16_t>& sound = host.sound();
  if (recording()) recorder_.sound(sound.data(), sound.size() / 2);
  if (wav_wanted()) wav_.append(sound.data(), sound.size() / 2);
  sound.clear();
}

// A stop asked for, or an output that cannot be completed (a full disk, a closed
// pipe): the rest of the run would be lost work.
void OfflineRun::watch_for_stop(pc::Machine& machine, const pc::OfflineHost& host) {
  const bool output_failed = recorder_.failed() || timeline_.failed() || wav_.failed() || !host.error().empty();
  if (!stopping_ && (stop_.requested() || output_failed)) {
    stopping_ = true;
    press_esc(machine, machine.now());
  }
}

void OfflineRun::wire(ShowRun& run, pc::OfflineHost& host) {
  pc::Machine& machine = run.machine();
  if (timeline_wanted()) timeline_.attach(machine, run.watch());
  const pc::machine_ns expected_end = o_.esc_at_ms ? std::min(SHOW_LENGTH, *o_.esc_at_ms * pc::NS_PER_MS) : SHOW_LENGTH;
  run.on_join([this, &machine, &host, expected_end] {
    if (recording() || wav_wanted()) host.keep_sound_from(machine.now());
    if (!recording()) return;
    recorder_.begin(machine.now());
    progress_.emplace(machine.now(), expected_end);
  });

  // --screenshot-at: the newest frame at that moment. Alone, it ends the run there.
  if (o_.screenshot_at_ms) {
    screenshot_ = std::make_unique<pc::Snapshot>();
    screenshot_at_ = *o_.screenshot_at_ms * pc::NS_PER_MS;
    const bool only_the_screenshot =
        !o_.headless && !recording() && !wav_wanted() && o_.frames_dir.empty() && !timeline_wanted() && !o_.esc_at_ms;
    if (only_the_screenshot) press_esc(machine, screenshot_at_ + 1);
  }
  // --record-overlay: the tracker view as it stands at each frame's retrace.
  if (o_.record_overlay) {
    tracker_ = std::make_unique<pc::TrackerView>();
    recorder_.set_overlay({tracker_->pixels(), pc::TRACKER_VIEW_WIDTH, pc::TRACKER_VIEW_HEIGHT});
  }
  if (recording() || screenshot_) {
    host.on_frame = [this, &machine](const pc::Snapshot& snapshot) {
      if (tracker_) tracker_->draw(tracker_view_state(machine, snapshot));
      if (recording()) recorder_.frame(snapshot);
      if (screenshot_ && snapshot.time <= screenshot_at_) *screenshot_ = snapshot;
    };
  }
  host.on_paced = [this, &host](pc::Machine& m) {
    if (recording() || wav_wanted()) pass_sound_on(host);
    if (progress_) progress_->update(m.now(), recorder_.frames_written());
    watch_for_stop(m, host);
  };
  if (pc::SkipAheadHost* skip = run.skip_ahead()) {
    skip->while_unseen = [this, &host](pc::Machine& m) { watch_for_stop(m, host); };
    if (recording() || wav_wanted()) {
      host.keep_no_sound_yet();
      skip->hear_unseen = [&host](pc::Machine& m) { host.collect(m); };
    }
  }
  host.before_print = [this] {
    if (progress_) progress_->finish();
  };
}

// One line on the finished file: where it is, what of the show it holds, its size.
void OfflineRun::say_what_was_recorded(pc::machine_ns ended_at) const {
  std::error_code ec;
  const auto bytes =
      std::filesystem::is_regular_file(o_.record_file, ec) ? std::filesystem::file_size(o_.record_file, ec) : 0;
  char size[32] = "";
  if (bytes > 0) std::snprintf(size, sizeof size, ", %.1f MB", static_cast<double>(bytes) / 1e6);
  const std::string from = show_time(recorder_.first_frame_time()), to = show_time(ended_at);
  const auto frames = static_cast<long long>(recorder_.frames_written());
  if (stopping_)
    std::fprintf(stderr, "quib: recording stopped at %s of the show; %s keeps %s to %s (%lld frames%s)\n", to.c_str(),
                 o_.record_file.c_str(), from.c_str(), to.c_str(), frames, size);
  else
    std::fprintf(stderr, "quib: recorded %s: %s to %s of the show (%s long), %lld frames%s\n", o_.record_file.c_str(),
                 from.c_str(), to.c_str(), show_time(ended_at - recorder_.first_frame_time()).c_str(), frames, size);
}

int OfflineRun::finish(ShowRun& run, pc::OfflineHost& host, int code) {
  pc::Machine& machine = run.machine();
  const pc::machine_ns ended_at = machine.now();
  if (progress_) progress_->finish();
  int status = code;
  if (timeline_wanted() && !timeline_.finish(machine, error_)) status = fail(error_);
  if (!host.error().empty()) status = fail(host.error());
  if (wav_wanted() || recording()) {
    host.finish_sound(machine);
    pass_sound_on(host);
  }
  if (wav_wanted() && !wav_.finish(error_)) status = fail(error_);
  if (!run.joined() && !recording())
    std::fprintf(stderr, "quib: the show ended before %s\n", o_.start_at->text().c_str());
  if (!run.joined() && recording()) {
    // Nothing to record: the unfinished file goes with the recorder.
    status = fail("nothing recorded: the show ended before " + o_.start_at->text());
  } else if (recording()) {
    if (!recorder_.finish(ended_at, error_))
      status = fail(error_);
    else
      say_what_was_recorded(ended_at);
  }
  if (screenshot_) {
    if (pc::write_screenshot(*screenshot_, o_.screenshot_file, error_))
      std::fprintf(stderr, "quib: saved %s (frame %lld, %s)\n", o_.screenshot_file.c_str(),
                   static_cast<long long>(screenshot_->index), show_time(screenshot_->time).c_str());
    else
      status = fail(error_);
  }
  if (stop_.by_signal() && status == 0) status = 130;
  return status;
}

int OfflineRun::run() {
  pc::OfflineHost host(
      pc::OfflineHost::Options{o_.frames_dir, o_.every, wav_wanted() || recording(), o_.volume_db, show_printed_});
  ShowRun show(host, o_);
  wire(show, host);
  const int code = show.run();
  return finish(show, host, code);
}

// --wav-stems: the show once a channel, with only that channel's voice in the
// chip's sum, each to its own WAV file through the same line out. A pass costs what
// a --wav run costs (the picture is computed each time, as the show's timing needs
// it), and the six are what --solo 1 ... --solo 6 would write.
int run_stems(const Options& options) {
  std::string error;
  if (!check_outputs({{"--wav-stems", options.wav_stems_dir, true, false}}, error) ||
      !make_frames_folder(options.wav_stems_dir, error))
    return fail(error);
  for (int channel = 1; channel <= STEM_CHANNELS; ++channel) {
    Options pass = options;
    pass.wav_stems_dir.clear();
    pass.wav_file = options.wav_stems_dir + "/channel" + std::to_string(channel) + ".wav";
    pass.heard_voices = 1u << (channel - 1);
    // Each pass hears another channel: none resumes from another's snapshots.
    pass.no_cache = true;
    OfflineRun run(pass, channel == STEM_CHANNELS);
    if (const auto refused = run.open_outputs()) return *refused;
    if (const int code = run.run(); code != 0) return code;
  }
  return 0;
}

}  // namespace

int run_offline(const Options& options) {
  if (!options.wav_stems_dir.empty()) return run_stems(options);
  OfflineRun run(options);
  if (const auto refused = run.open_outputs()) return *refused;
  return run.run();
}

}  // namespace quib::app
