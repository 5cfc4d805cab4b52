// Scenes 2 and 3 offline: whole frames per second in each mode and state (the
// emulated machine's retrace waits take no host time), and their heaviest passes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/tables.h"
#include "core/vga_output.h"
#include "fx2d/zoom.h"
#include "hosts/scripted_host.h"
#include "music/music.h"
#include "pc/machine.h"
#include "program/frame_clock.h"
#include "render3d/meshes.h"
#include "render3d/object_renderer.h"
#include "scenes/scene2.h"
#include "scenes/scene3.h"
#include "tests/support/start_up_tables.h"

namespace {

using namespace quib;

std::uint8_t module_memory[65536];

// The program after start-up: tables, the texture cut from the stored picture, the
// meshes, and no timer (every frame is one step).
class ShowBench {
 public:
  ShowBench() : machine_(host_) {
    main_data = MainData{};
    reset_frame_buffers();
    build_start_up_tables();
    cut_texture(36, 96);
    build_meshes();
    std::memset(module_memory, 0, sizeof module_memory);
    module_segment = module_memory;
    sync_byte = 0;
    song_order = 0;
    song_row = 0;
    frame_ticks = 0;
  }
  ~ShowBench() { module_segment = nullptr; }

 private:
  pc::ScriptedHost host_;
  pc::Machine machine_;
};

// Scene 2 a second in: mode 0 credits, mode 1 the title.
class Scene2Bench : public ShowBench {
 public:
  explicit Scene2Bench(int mode) {
    MainData& m = main_data;
    m.caption_slot = mode == 0 ? 2 : 12;
    m.caption_first_char = mode == 0 ? 9 : 54;
    m.scene2_mode = static_cast<std::uint16_t>(mode);
    m.centre_x = 96;
    m.centre_y = 75;
    sync_byte = 6;
    for (int f = 0; f < 70; ++f) scene2_frame();
  }
};

// Scene 3 in a given state, a second in, the object receded.
class Scene3Bench : public ShowBench {
 public:
  explicit Scene3Bench(int state) {
    MainData& m = main_data;
    m.scene_phase = state == 0 ? 0 : 1;
    m.scene3_state = static_cast<std::uint16_t>(state);
    sync_byte = static_cast<std::uint8_t>(state == 0 ? 8 : state + 6);
    song_order = 22;
    song_row = 12;  // a multiple of the divisor: the object is drawn
    for (int f = 0; f < 70; ++f) scene3_frame();
  }
};

void Scene2Frame(benchmark::State& state) {
  Scene2Bench scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene2_frame());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Scene2Frame)->Arg(0)->Arg(1)->ArgName("mode");

void Scene3Frame(benchmark::State& state) {
  Scene3Bench scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene3_frame());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Scene3Frame)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->ArgName("state");

// The heaviest passes alone, each called as its frame calls it, in the state a
// second of frames leaves them.
void Scene2Compose(benchmark::State& state) {
  Scene2Bench scene(0);
  for (auto _ : state) {
    scene2_compose();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Scene2Compose);

void Scene3FeedbackFilter(benchmark::State& state) {
  Scene3Bench scene(0);
  for (auto _ : state) {
    feedback_filter();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Scene3FeedbackFilter);

void Scene3Show(benchmark::State& state) {
  Scene3Bench scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene3_show();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Scene3Show)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->ArgName("state");

}  // namespace

BENCHMARK_MAIN();
