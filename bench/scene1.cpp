// Scene 1 offline: whole frames per second (the emulated machine's retrace waits
// take no host time), and each pass of the frame on its own. Scene1Shares times
// the passes within the same frames and reports each as a share of the frame.
#include "scenes/scene1.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/palette.h"
#include "core/tables.h"
#include "core/vga_output.h"
#include "fx2d/zoom.h"
#include "hosts/scripted_host.h"
#include "music/music.h"
#include "pc/machine.h"
#include "program/frame_clock.h"
#include "tests/support/start_up_tables.h"

namespace {

using namespace quib;

// The scene a few seconds in: trails on screen, a caption shown, palette visible.
class Scene1Bench {
 public:
  Scene1Bench() : machine_(host_) {
    main_data = MainData{};
    reset_frame_buffers();
    build_start_up_tables();
    build_startup_palette();
    sync_byte = 0;
    song_order = 2;
    song_row = 10;
    frame_ticks = 0;
    sync_byte = 2;
    for (int f = 0; f < 200; ++f) scene1_frame();
  }

 private:
  pc::ScriptedHost host_;
  pc::Machine machine_;
};

void Scene1Frame(benchmark::State& state) {
  Scene1Bench scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene1_frame());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Scene1Frame);

template <void (*Pass)()>
void Scene1Pass(benchmark::State& state) {
  Scene1Bench scene;
  build_wobble_tables();
  for (auto _ : state) {
    Pass();
    benchmark::ClobberMemory();
  }
}
void advance_one_step() { scene1_advance(1); }
BENCHMARK_TEMPLATE(Scene1Pass, build_wobble_tables)->Name("Scene1Pass/build_wobble_tables");
BENCHMARK_TEMPLATE(Scene1Pass, scene1_square)->Name("Scene1Pass/square");
BENCHMARK_TEMPLATE(Scene1Pass, scene1_palette)->Name("Scene1Pass/palette");
BENCHMARK_TEMPLATE(Scene1Pass, scene1_caption)->Name("Scene1Pass/caption");
BENCHMARK_TEMPLATE(Scene1Pass, blend_feedback)->Name("Scene1Pass/blend_feedback");
BENCHMARK_TEMPLATE(Scene1Pass, scene1_copy_back)->Name("Scene1Pass/copy_back");
BENCHMARK_TEMPLATE(Scene1Pass, advance_one_step)->Name("Scene1Pass/advance");

// The frame of scene1_frame, pass by pass, with a clock read between passes.
void Scene1Shares(benchmark::State& state) {
  Scene1Bench scene;
  using clock = std::chrono::steady_clock;
  constexpr int PASSES = 8;
  const char* names[PASSES] = {"wobble_tables", "square", "retrace_wait", "palette",
                               "caption",       "blend",  "copy_back",    "advance"};
  double seconds[PASSES] = {};
  for (auto _ : state) {
    clock::time_point t[PASSES + 1];
    key_poll();
    t[0] = clock::now();
    build_wobble_tables();
    t[1] = clock::now();
    scene1_square();
    t[2] = clock::now();
    wait_retrace_start();
    t[3] = clock::now();
    scene1_palette();
    scene1_flash_decay();
    t[4] = clock::now();
    scene1_caption();
    t[5] = clock::now();
    blend_feedback();
    t[6] = clock::now();
    scene1_copy_back();
    t[7] = clock::now();
    scene1_advance(read_elapsed_steps());
    t[8] = clock::now();
    for (int k = 0; k < PASSES; ++k) seconds[k] += std::chrono::duration<double>(t[k + 1] - t[k]).count();
  }
  double total = 0;
  for (double s : seconds) total += s;
  for (int k = 0; k < PASSES; ++k) state.counters[std::string(names[k]) + "_%"] = 100.0 * seconds[k] / total;
}
BENCHMARK(Scene1Shares);

}  // namespace

BENCHMARK_MAIN();
