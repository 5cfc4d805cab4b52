// quib: the demo on an emulated PC. Chooses the host from the command line, runs
// the program on a fresh machine and returns its exit code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/export_module.h"
#include "app/options.h"
#include "app/output_checks.h"
#include "app/progress_bar.h"
#include "app/show_watch.h"
#include "app/start_point.h"
#include "app/stop_request.h"
#include "app/timeline_writer.h"
#include "platform/hosts/live_host.h"
#include "platform/hosts/offline_host.h"
#include "platform/hosts/output_file.h"
#include "platform/hosts/screenshot.h"
#include "platform/hosts/skip_ahead_host.h"
#include "platform/hosts/video_recorder.h"
#include "platform/hosts/wav_writer.h"
#include "platform/machine.h"
#include "program/startup.h"
#include "sharing/work_share.h"

namespace {

constexpr std::uint16_t CARD_BASE = 0x220;  // the probe finds it on its second try
// Where the progress bar expects the show to end.
constexpr pc::machine_ns SHOW_LENGTH = quib::app::SHOW_MS * pc::NS_PER_MS;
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

// Every file the run writes, for the checks made before it starts.
std::vector<quib::app::PlannedOutput> planned_outputs(const quib::app::Options& o) {
  std::vector<quib::app::PlannedOutput> planned;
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
    if (!check_outputs({{"--export-module", options->export_module_file}}, error) ||
        !export_module(options->export_module_file, error))
      return fail(error);
    return 0;
  }

  // Offline runs stop on Ctrl+C or Esc at the terminal, heard from here on; the
  // window has its own keys.
  std::optional<StopRequests> stop;
  if (options->offline()) stop.emplace();
  const auto outputs = check_outputs(planned_outputs(*options), error);
  if (!outputs) return fail(error);
  for (const pc::OutputTarget& output : *outputs) {
    if (output.standard_output) pc::keep_standard_output_for_data();
    if (stop && !output.direct()) stop->add_file_to_remove(output.temporary);
  }
  // Opening a FIFO waits for its reader, where a stop can come.
  auto refuse = [&](const std::string& why) {
    const int code = fail(why);
    return stop && stop->by_signal() ? 130 : code;
  };
  const bool recording = !options->record_file.empty();
  pc::VideoRecorder recorder;
  if (recording &&
      !recorder.open({options->record_file, options->record_width, options->record_height, options->lossless}, error))
    return refuse(error);
  const bool timeline_wanted = !options->timeline_file.empty();
  TimelineWriter timeline;
  if (timeline_wanted && !timeline.open(options->timeline_file, error)) return refuse(error);
  const bool wav_wanted = !options->wav_file.empty();
  pc::WavWriter wav;
  if (wav_wanted && !wav.open(options->wav_file, pc::VideoRecorder::SOUND_RATE, error)) return refuse(error);

  // The host that shows the show; with a start point, behind one that skips ahead.
  std::unique_ptr<pc::OfflineHost> offline;
  std::unique_ptr<pc::LiveHost> live;
  pc::Host* shown = nullptr;
  if (options->offline()) {
    offline = std::make_unique<pc::OfflineHost>(
        pc::OfflineHost::Options{options->frames_dir, options->every, wav_wanted || recording});
    shown = offline.get();
  } else {
    live = std::make_unique<pc::LiveHost>(pc::LiveHost::Options{options->fullscreen, !options->no_sound});
    if (!live->ok()) return fail(live->error());
    shown = live.get();
  }
  std::optional<pc::SkipAheadHost> skip;
  if (options->start_at) skip.emplace(*shown);
  if (skip && live) skip->while_unseen = [&live](pc::Machine& m) { live->while_unseen(m); };

  pc::Machine machine(skip ? static_cast<pc::Host&>(*skip) : *shown,
                      pc::MachineConfig{options->no_sound ? std::uint16_t{0} : CARD_BASE, false});
  if (options->esc_at_ms) press_esc(machine, *options->esc_at_ms * pc::NS_PER_MS);
  ShowWatch watch(machine);
  if (timeline_wanted) timeline.attach(machine, watch);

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

  bool stopping = false;
  // The card's sound as it comes, to the recorder and the WAV file: none is held.
  auto pass_sound_on = [&] {
    std::vector<std::int16_t>& sound = offline->sound();
    if (recording) recorder.sound(sound.data(), sound.size() / 2);
    if (wav_wanted) wav.append(sound.data(), sound.size() / 2);
    sound.clear();
  };
  // A stop asked for, or an output that cannot be completed (a full disk, a closed
  // pipe): the rest of the run would be lost work.
  auto watch_for_stop = [&](pc::Machine& m) {
    const bool output_failed =
        recorder.failed() || timeline.failed() || wav.failed() || !offline->error().empty();
    if (!stopping && (stop->requested() || output_failed)) {
      stopping = true;
      press_esc(m, m.now());
    }
  };
  if (offline) {
    if (recording || screenshot) {
      offline->on_frame = [&](const pc::Snapshot& snapshot) {
        if (recording) recorder.frame(snapshot);
        if (screenshot && snapshot.time <= screenshot_at) *screenshot = snapshot;
      };
    }
    offline->on_paced = [&](pc::Machine& m) {
      if (recording || wav_wanted) pass_sound_on();
      if (progress) progress->update(m.now(), recorder.frames_written());
      watch_for_stop(m);
    };
    if (skip) skip->while_unseen = watch_for_stop;
    offline->before_print = [&] {
      if (progress) progress->finish();
    };
  }

  const int code = machine.run(&quib::program_entry);
  const pc::machine_ns ended_at = machine.now();
  if (progress) progress->finish();

  int status = code;
  if (timeline_wanted && !timeline.finish(machine, error)) status = fail(error);
  if (offline != nullptr && !offline->error().empty()) status = fail(offline->error());
  if (offline != nullptr && (wav_wanted || recording)) {
    offline->finish_sound(machine);
    pass_sound_on();
  }
  if (wav_wanted && !wav.finish(error)) status = fail(error);
  const bool never_joined = options->start_at && !skip->reached();
  if (never_joined && !recording)
    std::fprintf(stderr, "quib: the show ended before %s\n", options->start_at->text().c_str());
  if (never_joined && recording) {
    // Nothing to record: the unfinished file goes with the recorder.
    status = fail("nothing recorded: the show ended before " + options->start_at->text());
  } else if (recording) {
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
