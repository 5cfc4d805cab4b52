// Scenes 2 and 3 offline: whole frames per second in each mode and state (the
// emulated machine's retrace waits take no host time), and each frame's passes as
// shares of it, timed within the same frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/tables.h"
#include "core/timeline.h"
#include "core/vga_output.h"
#include "fx2d/zoom.h"
#include "music/music.h"
#include "platform/hosts/scripted_host.h"
#include "platform/machine.h"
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

using clock_type = std::chrono::steady_clock;

// Times a frame's passes in order and reports each as a share of the frame.
template <int PASSES>
class Shares {
 public:
  explicit Shares(const char* const (&names)[PASSES]) : names_(names) {}
  void start() { last_ = clock_type::now(); }
  void mark(int pass) {
    const clock_type::time_point now = clock_type::now();
    seconds_[pass] += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }
  void report(benchmark::State& state) const {
    double total = 0;
    for (double s : seconds_) total += s;
    for (int k = 0; k < PASSES; ++k) state.counters[std::string(names_[k]) + "_%"] = 100.0 * seconds_[k] / total;
  }

 private:
  const char* const (&names_)[PASSES];
  double seconds_[PASSES] = {};
  clock_type::time_point last_;
};

void Scene2Shares(benchmark::State& state) {
  Scene2Bench scene(0);
  static const char* const names[] = {"object", "cues_and_caption", "zoom_and_mapping", "retrace_wait", "compose",
                                      "turn"};
  Shares<6> shares(names);
  for (auto _ : state) {
    shares.start();
    const std::uint16_t n = read_elapsed_steps();
    scene2_sway(n);
    render_object(back_buffer);
    shares.mark(0);
    scene2_cues();
    scene2_caption_anchor();
    scene2_credits_caption();
    shares.mark(1);
    scene2_credits_zoom(n);
    scene2_credits_mapping();
    shares.mark(2);
    wait_next_retrace();
    shares.mark(3);
    scene2_compose();
    shares.mark(4);
    turn_object(n);
    shares.mark(5);
  }
  shares.report(state);
}
BENCHMARK(Scene2Shares);

void Scene3Shares(benchmark::State& state) {
  const int scene_state = static_cast<int>(state.range(0));
  Scene3Bench scene(scene_state);
  static const char* const names[] = {"steps_and_wobble", "feedback_filter", "copy_back", "object", "retrace_wait",
                                      "show", "turn"};
  Shares<7> shares(names);
  for (auto _ : state) {
    shares.start();
    const std::uint16_t n = read_elapsed_steps();
    key_poll();
    scene3_recession(n);
    scene3_wave_steps(n);
    build_wobble_tables();
    scene3_phases(n);
    scene3_centre();
    shares.mark(0);
    feedback_filter();
    shares.mark(1);
    scene3_copy_back();
    shares.mark(2);
    scene3_states();
    scene3_flash();
    shares.mark(3);
    wait_retrace_start();
    shares.mark(4);
    scene3_show();
    shares.mark(5);
    turn_object(n);
    scene3_flash_divisor();
    shares.mark(6);
  }
  shares.report(state);
}
BENCHMARK(Scene3Shares)->Arg(0)->Arg(4)->ArgName("state");

}  // namespace

BENCHMARK_MAIN();
