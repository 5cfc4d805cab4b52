// What one frame of the live window costs with SDL's software renderer, the
// renderer it takes on a virtual display or a machine without a graphics driver:
// the picture drawn and scaled, the tracker view (F3) over it or not, and the
// present. Ten seconds of the show from 40 s are drawn in turn, each frame with its
// own picture and tracker state, as the window shows them. At 70 frames a second,
// 71 us more a frame would be 0.5 % of a core.
//
// It draws in a window of the display in DISPLAY, else in SDL's offscreen one.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <vector>

#include "app/tracker_feed.h"
#include "hosts/live_window.h"
#include "hosts/offline_host.h"
#include "hosts/snapshot_rgb.h"
#include "hosts/tracker_overlay.h"
#include "pc/machine.h"
#include "program/startup.h"

namespace {

constexpr pc::machine_ns FROM = 40 * pc::NS_PER_SECOND;
constexpr pc::machine_ns UNTIL = 50 * pc::NS_PER_SECOND;

double cpu_ns() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

struct ShownFrame {
  pc::Snapshot snapshot;
  std::vector<std::uint8_t> rgb;
  pc::TrackerViewState tracker;
};

// The frames of the show from FROM to UNTIL, as a run hands them to a window.
const std::vector<ShownFrame>& shown_frames() {
  static const std::vector<ShownFrame> frames = [] {
    std::vector<ShownFrame> kept;
    pc::OfflineHost host(pc::OfflineHost::Options{"", 1, false, 0.0, false});
    pc::Machine machine(host, pc::MachineConfig{0x220, false});
    host.on_frame = [&](const pc::Snapshot& snapshot) {
      if (snapshot.time < FROM || snapshot.time >= UNTIL) return;
      kept.push_back({snapshot, pc::snapshot_rgb(snapshot), quib::app::tracker_view_state(machine, snapshot)});
    };
    machine.run(&quib::program_entry);
    return kept;
  }();
  return frames;
}

void WindowFrame(benchmark::State& state) {
  const bool tracker_shown = state.range(0) != 0;
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::vector<ShownFrame>& frames = shown_frames();
  pc::LiveWindow window(false, 0);
  if (!window.error().empty()) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  pc::TrackerOverlay tracker;
  if (tracker_shown) tracker.toggle();
  std::size_t next = 0;
  double picture_ns = 0, tracker_ns = 0, present_ns = 0;
  for (auto _ : state) {
    const ShownFrame& frame = frames[next];
    next = (next + 1) % frames.size();
    if (next == 0) tracker.forget();
    if (tracker_shown) tracker.keep(frame.tracker);
    const double start = cpu_ns();
    window.draw_screen(frame.rgb.data(), tracker.cover(window.renderer(), frame.snapshot));
    const double drawn = cpu_ns();
    tracker.draw(window.renderer(), frame.snapshot);
    const double tracked = cpu_ns();
    window.present();
    picture_ns += drawn - start;
    tracker_ns += tracked - drawn;
    present_ns += cpu_ns() - tracked;
  }
  // Microseconds of this thread's CPU a frame. The software renderer puts what was
  // drawn into the window at the present, so the tracker view's copy counts there.
  const double frames_drawn = static_cast<double>(state.iterations());
  state.counters["picture_us"] = picture_ns / frames_drawn / 1e3;
  state.counters["tracker_us"] = tracker_ns / frames_drawn / 1e3;
  state.counters["present_us"] = present_ns / frames_drawn / 1e3;
  // The share of one core at the VGA's 70.086 frames a second.
  state.counters["core_percent_at_70fps"] = (picture_ns + tracker_ns + present_ns) / frames_drawn * 70.086 / 1e9 * 100;
}
BENCHMARK(WindowFrame)->ArgName("tracker_view")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
