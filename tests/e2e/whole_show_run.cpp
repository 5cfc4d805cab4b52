/*
 * Runs the program on an offline host and gathers what it did in one ShowRun. Host callbacks hash
 * frames and chip output as the run goes on, while the scene observer reaches the run through two
 * file-level pointers. Those pointers hold one run at a time, so runs must not overlap.
 */
#include "tests/e2e/whole_show_run.h"

#include "hosts/fnv1a.h"
#include "hosts/offline_host.h"
#include "pc/vga.h"
#include "program/show_events.h"
#include "program/startup.h"

namespace quib::testing {
namespace {

class PrintingOfflineHost : public pc::OfflineHost {
 public:
  using OfflineHost::OfflineHost;
  void print(std::string_view text) override { printed.append(text); }
  std::string printed;
};

// The scene observer is a plain function: it finds the run through these.
ShowRun* recording = nullptr;
pc::Machine* running = nullptr;

void record_scene_start(int scene) {
  const pc::machine_ns now = running->now();
  // Retraces count from 1 and frames from 0: with 3 retraces begun, the scene starts at frame 2.
  recording->scenes.push_back({scene, music_position().song_order, pc::Vga::retraces_begun(now) - 1, now});
}

void hash_frame(const pc::Snapshot& s, bool chain, ShowRun& run) {
  // Retraces come one by one from 1: a gap would shift every hash after it.
  if (s.index != static_cast<std::int64_t>(run.frame_hashes.size()) + 1 && run.fault.empty())
    run.fault = "retrace " + std::to_string(s.index) + " came after " + std::to_string(run.frame_hashes.size());
  // The pixels' hash seeds the DAC's, so a change of palette alone also changes the frame's hash.
  run.frame_hashes.push_back(fnv1a(s.dac.data(), s.dac.size(), fnv1a(s.pixels.data(), s.pixels.size())));
  run.frame_times.push_back(s.time);
  if (chain)
    run.all_frames = fnv1a(s.dac.data(), s.dac.size(), fnv1a(s.pixels.data(), s.pixels.size(), run.all_frames));
}

void hash_chip_output(pc::Machine& machine, std::vector<std::int16_t>& output, ShowRun& run) {
  pc::Gf1* card = machine.gf1();
  if (card == nullptr) return;
  card->advance(machine.now());
  output.clear();
  card->take_output(output);
  // Seeding with the hash so far makes one running hash over all the pieces, in order.
  run.chip = fnv1a(output.data(), output.size() * sizeof output[0], run.chip);
}

}  // namespace

ShowRun run_whole_show(const ShowRunOptions& options) {
  ShowRun run;
  run.all_frames = FNV1A_OFFSET;
  run.chip = FNV1A_OFFSET;
  PrintingOfflineHost host(pc::OfflineHost::Options{"", 1, false});
  if (options.hash_frames || options.watch_view) {
    host.on_frame = [&run, &options](const pc::Snapshot& s) {
      if (options.watch_view) run.views_playing += show_view().playing;
      if (options.hash_frames) hash_frame(s, options.chain_frames, run);
    };
  }
  // Declared out here because the callback holds it by reference throughout the run, reusing its
  // storage.
  std::vector<std::int16_t> chip_output;
  if (options.hash_chip || options.watch_view) {
    host.on_paced = [&run, &chip_output, &options](pc::Machine& machine) {
      if (options.watch_view) run.views_playing += show_view().playing;
      if (options.hash_chip) hash_chip_output(machine, chip_output, run);
    };
  }

  pc::Machine machine(host, pc::MachineConfig{options.card ? std::uint16_t{0x220} : std::uint16_t{0}, false});
  if (options.esc_at >= 0) machine.schedule_key(options.esc_at, pc::SCAN_ESC);
  if (machine.gf1() != nullptr) machine.gf1()->set_heard_voices(options.heard_voices);
  recording = &run;
  running = &machine;
  set_scene_observer(&record_scene_start);
  run.code = machine.run(&program_entry);
  // Detached before returning: run and machine are locals, and a later call would follow dangling
  // pointers.
  set_scene_observer(nullptr);
  run.end_time = machine.now();
  run.end_frame = pc::Vga::retraces_begun(run.end_time) - 1;
  // Takes the output made since the last paced callback, which the hash would otherwise lack.
  if (options.hash_chip) hash_chip_output(machine, chip_output, run);
  run.printed = host.printed;
  return run;
}

// Needs starts in time order, as the last match wins; a start exactly at `time` counts.
int scene_at(const std::vector<SceneStart>& scenes, pc::machine_ns time) {
  int scene = 0;
  for (const SceneStart& start : scenes)
    if (start.time <= time) scene = start.scene;
  return scene;
}

}  // namespace quib::testing
