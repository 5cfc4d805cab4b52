// The tracker view's cost a frame, as a host pays it at every retrace of the whole
// show: filling its state from the show and the card's voices, then drawing what
// changed. At 70 frames a second, 71 us a frame would be 0.5 % of a core.
#include "hosts/tracker_view.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/tracker_feed.h"
#include "hosts/offline_host.h"
#include "pc/machine.h"
#include "program/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

void TrackerViewWholeShow(benchmark::State& state) {
  double fed_ns = 0, drawn_ns = 0, frames = 0;
  for (auto _ : state) {
    pc::OfflineHost host(pc::OfflineHost::Options{"", 1, false, 0.0, false});
    pc::Machine machine(host, pc::MachineConfig{0x220, false});
    pc::TrackerView view;
    host.on_frame = [&](const pc::Snapshot& snapshot) {
      const auto start = Clock::now();
      const pc::TrackerViewState s = quib::app::tracker_view_state(machine, snapshot);
      const auto fed = Clock::now();
      view.draw(s);
      const auto drawn = Clock::now();
      fed_ns += std::chrono::duration<double, std::nano>(fed - start).count();
      drawn_ns += std::chrono::duration<double, std::nano>(drawn - fed).count();
      ++frames;
    };
    machine.run(&quib::program_entry);
    benchmark::DoNotOptimize(view.pixels());
  }
  state.counters["feed_us_per_frame"] = fed_ns / frames / 1e3;
  state.counters["draw_us_per_frame"] = drawn_ns / frames / 1e3;
  // The share of one core at the VGA's 70.086 frames a second.
  state.counters["core_percent_at_70fps"] = (fed_ns + drawn_ns) / frames * 70.086 / 1e9 * 100;
}
BENCHMARK(TrackerViewWholeShow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
