// quib: the demo on an emulated PC. Chooses the host from the command line, runs
// the program on a fresh machine and returns its exit code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/export_module.h"
#include "app/options.h"
#include "app/output_checks.h"
#include "app/progress_bar.h"
#include "app/show_watch.h"
#include "app/start_point.h"
#include "app/stop_request.h"
#include "app/timeline_writer.h"
#include "core/startup.h"
#include "sharing/work_share.h"
#include "platform/hosts/live_host.h"
#include "platform/hosts/offline_host.h"
#include "platform/hosts/screenshot.h"
#include "platform/hosts/skip_ahead_host.h"
#include "platform/hosts/video_recorder.h"
#include "platform/hosts/wav_writer.h"
#include "platform/machine.h"

namespace {

constexpr std::uint16_t CARD_BASE = 0x220;  // the probe finds it on its second try
// One pass of the module, as the timeline measures it (the end event): where the
// progress bar expects the show to end.
constexpr pc::machine_ns SHOW_LENGTH = 157'134 * pc::NS_PER_MS;
// A key press lasts this long before its break code.
constexpr pc::machine_ns KEY_HELD = 100 * pc::NS_PER_MS;

int fail(const std::string& message) {
  std::fprintf(stderr, "quib: %s\n", message.c_str());
  return 2;
}

void press_esc(pc::Machine& machine, pc::machine_ns at) {
  machine.schedule_key(at, pc::SCAN_ESC);
  machine.schedule_key(at + KEY_HELD, pc::SCAN_ESC | pc::BREAK_BIT);
}

std::string show_time(pc::machine_ns t) {
  char text[24];
  quib::app::format_show_time(t, text, sizeof text);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quib::app;
  std::string error;
  const auto options = parse_options(argc, argv, error);
  if (!options) return fail(error);
  if (options->help) {
    std::fputs(HELP_TEXT, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("quib %s\n", QUIB_VERSION);
    return 0;
  }
  if (!options->export_module_file.empty()) {
    if (!export_module(options->export_module_file, error)) return fail(error);
    return 0;
  }
  if (!options->frames_dir.empty() && !check_writable_folder(options->frames_dir, error)) return fail(error);
  if (!options->wav_file.empty() && !check_writable_file(options->wav_file, error)) return fail(error);
  if (options->screenshot_at_ms && !check_writable_file(options->screenshot_file, error)) return fail(error);
  const bool recording = !options->record_file.empty();
  pc::VideoRecorder recorder;
  if (recording &&
      !recorder.open({options->record_file, options->record_width, options->record_height, options->lossless}, error))
    return fail(error);

  // The host that shows the show; with a start point, behind one that skips ahead.
  std::unique_ptr<pc::OfflineHost> offline;
  std::unique_ptr<pc::LiveHost> live;
  pc::Host* shown = nullptr;
  if (options->offline()) {
    offline = std::make_unique<pc::OfflineHost>(
        pc::OfflineHost::Options{options->frames_dir, options->every, !options->wav_file.empty() || recording});
    shown = offline.get();
  } else {
    live = std::make_unique<pc::LiveHost>(pc::LiveHost::Options{options->fullscreen, !options->no_sound});
    if (!live->ok()) return fail(live->error());
    shown = live.get();
  }
  std::optional<pc::SkipAheadHost> skip;
  if (options->start_at) skip.emplace(*shown);

  TimelineWriter timeline;
  if (!options->timeline_file.empty() && !timeline.open(options->timeline_file, error)) return fail(error);

  pc::Machine machine(skip ? static_cast<pc::Host&>(*skip) : *shown,
                      pc::MachineConfig{options->no_sound ? std::uint16_t{0} : CARD_BASE, false});
  if (options->esc_at_ms) press_esc(machine, *options->esc_at_ms * pc::NS_PER_MS);
  ShowWatch watch(machine);
  if (!options->timeline_file.empty()) timeline.attach(machine, watch);

  // Where the viewer joins: power-on, or the start point once the show gets there.
  pc::machine_ns joined_at = 0;
  const pc::machine_ns expected_end =
      options->esc_at_ms ? std::min(SHOW_LENGTH, *options->esc_at_ms * pc::NS_PER_MS) : SHOW_LENGTH;
  std::optional<ProgressBar> progress;
  auto join = [&] {
    joined_at = machine.now();
    if (skip) skip->reach(machine);
    // A shown frame has 14 ms and one core draws it in a small part of that, and a
    // recording's pace is the encoder's, whose threads want every core: the helper
    // threads are for running unseen, where frames come as fast as they are drawn.
    if (live || recording) quib::set_shared_threads(1);
    if (recording) {
      recorder.begin(joined_at);
      progress.emplace(joined_at, expected_end);
    }
  };
  if (options->start_at) watch_for_start(watch, *options->start_at, join);
  else join();

  // --screenshot-at: the newest frame at that moment. Alone, it ends the run there.
  std::unique_ptr<pc::Snapshot> screenshot;
  const pc::machine_ns screenshot_at = options->screenshot_at_ms.value_or(0) * pc::NS_PER_MS;
  if (options->screenshot_at_ms) {
    screenshot = std::make_unique<pc::Snapshot>();
    const bool only_the_screenshot = !options->headless && !recording && options->wav_file.empty() &&
                                     options->frames_dir.empty() && options->timeline_file.empty() &&
                                     !options->esc_at_ms;
    if (only_the_screenshot) press_esc(machine, screenshot_at + 1);
  }

  // Offline runs stop on Ctrl+C or Esc at the terminal; the window has its own keys.
  std::optional<StopRequests> stop;
  if (offline) stop.emplace();
  bool stopping = false;
  std::size_t sound_taken = 0;  // of the offline host's sound, what the recorder has
  auto feed_recorder = [&] {
    std::vector<std::int16_t>& sound = offline->sound();
    recorder.sound(sound.data() + sound_taken, (sound.size() - sound_taken) / 2);
    // The WAV file needs the whole sound; otherwise it need not be kept.
    if (options->wav_file.empty()) sound.clear();
    sound_taken = sound.size();
  };
  if (offline) {
    if (recording || screenshot) {
      offline->on_frame = [&](const pc::Snapshot& snapshot) {
        if (recording) recorder.frame(snapshot);
        if (screenshot && snapshot.time <= screenshot_at) *screenshot = snapshot;
      };
    }
    offline->on_paced = [&](pc::Machine& m) {
      if (recording) {
        feed_recorder();
        if (progress) progress->update(m.now(), recorder.frames_written());
      }
      if (!stopping && (stop->requested() || recorder.failed())) {
        stopping = true;
        press_esc(m, m.now());
      }
    };
    offline->before_print = [&] {
      if (progress) progress->finish();
    };
    if (recording) stop->set_file_to_remove(options->record_file + ".part");
  }

  const int code = machine.run(&quib::program_entry);
  const pc::machine_ns ended_at = machine.now();
  if (progress) progress->finish();

  int status = code;
  if (!options->timeline_file.empty() && !timeline.finish(machine, error)) status = fail(error);
  if (offline != nullptr && !offline->error().empty()) status = fail("cannot save frames: " + offline->error());
  if (offline != nullptr && (!options->wav_file.empty() || recording)) offline->finish_sound(machine);
  if (!options->wav_file.empty() && !pc::write_wav(options->wav_file, offline->sound(), 48000, error))
    status = fail(error);
  const bool never_joined = options->start_at && !skip->reached();
  if (never_joined && !recording)
    std::fprintf(stderr, "quib: the show ended before %s\n", options->start_at->text().c_str());
  if (never_joined && recording) {
    // Nothing to record: the unfinished file goes with the recorder.
    status = fail("nothing recorded: the show ended before " + options->start_at->text());
  } else if (recording) {
    feed_recorder();
    if (!recorder.finish(ended_at, error)) {
      status = fail(error);
    } else if (stopping) {
      std::fprintf(stderr, "quib: recording stopped at %s of the show; %s keeps %s to %s (%lld frames)\n",
                   show_time(ended_at).c_str(), options->record_file.c_str(), show_time(recorder.first_frame_time()).c_str(),
                   show_time(ended_at).c_str(), static_cast<long long>(recorder.frames_written()));
    }
  }
  if (screenshot) {
    if (pc::write_screenshot(*screenshot, options->screenshot_file, error))
      std::fprintf(stderr, "quib: saved %s (frame %lld, %s)\n", options->screenshot_file.c_str(),
                   static_cast<long long>(screenshot->index), show_time(screenshot->time).c_str());
    else
      status = fail(error);
  }
  if (stop && stop->by_signal() && status == 0) status = 130;
  if (live) live->show_end_screen();
  return status;
}
