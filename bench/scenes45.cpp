// Scenes 4 and 5 offline: whole frames per second (the emulated machine's retrace
// waits take no host time), each landscape operation on its own, the share of each
// pass within a frame, and the whole show offline as a multiple of real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/palette.h"
#include "core/tables.h"
#include "hosts/offline_host.h"
#include "hosts/scripted_host.h"
#include "music/music.h"
#include "pc/machine.h"
#include "program/frame_clock.h"
#include "program/startup.h"
#include "render3d/landscape.h"
#include "render3d/meshes.h"
#include "render3d/object_renderer.h"
#include "scenes/scene4.h"
#include "scenes/scene5.h"
#include "tests/support/start_up_tables.h"

namespace {

using namespace quib;
using clock_type = std::chrono::steady_clock;

// The landscape scenes as the show reaches them, a few hundred frames in: scene 4
// rolling (song_order 36), or scene 5 in a sharp stretch of its pattern.
class LandscapeBench {
 public:
  explicit LandscapeBench(int scene) : machine_(host_) {
    main_data = MainData{};
    reset_frame_buffers();
    music_reset_data();
    build_start_up_tables();
    build_meshes();
    use_landscape_mesh();
    load_ramp_palette();
    cut_texture(65, 100);
    MainData& m = main_data;
    m.centre_x = 160;
    m.centre_y = 100;
    m.scale_depth = -120;
    m.frame_steps = 1;
    if (scene == 4) {
      song_order = 36;
      song_row = 20;
      for (int f = 0; f < 300; ++f) scene4_frame();
    } else {
      m.spin_angle = 0;
      m.map_angle = 0;
      m.scale_depth = -50;
      m.caption_first_char = 22;
      song_order = m.last_order = 40;
      song_row = 30;
      for (int f = 0; f < 300; ++f) scene5_frame();
    }
  }

 private:
  pc::ScriptedHost host_;
  pc::Machine machine_;
};

template <int Scene>
void SceneFrame(benchmark::State& state) {
  LandscapeBench bench(Scene);
  for (auto _ : state) {
    if constexpr (Scene == 4) {
      benchmark::DoNotOptimize(scene4_frame());
    } else {
      scene5_frame();
    }
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_TEMPLATE(SceneFrame, 4)->Name("Scene4Frame");
BENCHMARK_TEMPLATE(SceneFrame, 5)->Name("Scene5Frame");

// The three landscape operations with scene 4's parameters.
void LandscapeProject(benchmark::State& state) {
  LandscapeBench bench(4);
  for (auto _ : state) {
    project_landscape(720, 348, main_data.tilt_angle, 20, -120, main_data.bob_height, 160, 100);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LandscapeProject);

void LandscapePrepare(benchmark::State& state) {
  LandscapeBench bench(4);
  for (auto _ : state) {
    prepare_landscape_quads(main_data.map_angle);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LandscapePrepare);

// The depth sort alone, on the keys of scene 4's quads (many of them tied) in 64
// successive frames, taken in turn: sorting the same keys every time would let the
// branch predictor learn each of the sort's decisions.
void LandscapeSort(benchmark::State& state) {
  LandscapeBench bench(4);
  const int quads = mesh_face_count();
  constexpr int FRAMES = 64;
  std::vector<std::vector<std::int16_t>> keys(FRAMES);
  for (std::vector<std::int16_t>& frame_keys : keys) {
    scene4_frame();
    frame_keys.assign(depth_key, depth_key + quads);
  }
  std::size_t frame = 0;
  for (auto _ : state) {
    std::copy(keys[frame].begin(), keys[frame].end(), depth_key);
    for (int f = 0; f < quads; ++f) face_order[f] = static_cast<std::uint16_t>(f);
    sort_faces(0, quads - 1);
    benchmark::ClobberMemory();
    frame = (frame + 1) % FRAMES;
  }
}
BENCHMARK(LandscapeSort);

void LandscapeDraw(benchmark::State& state) {
  LandscapeBench bench(4);
  for (auto _ : state) {
    draw_landscape_quads();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LandscapeDraw);

// The full-frame table passes alone: scene 4's background, and scene 5's mosaic
// at a blocky factor (-28), a fine one (-103) and sharp (-128).
void Scene4BackgroundPass(benchmark::State& state) {
  LandscapeBench bench(4);
  for (auto _ : state) {
    scene4_background_pass();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Scene4BackgroundPass);

void Scene5Mosaic(benchmark::State& state) {
  LandscapeBench bench(5);
  const auto factor = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) {
    mosaic_present(factor);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Scene5Mosaic)->Arg(-28)->Arg(-103)->Arg(-128)->ArgName("factor");

// A frame's passes timed within the same frames, each reported as a share of the frame.
template <int N>
struct Shares {
  const char* names[N];
  double seconds[N] = {};
  clock_type::time_point last;
  int next = 0;
  void start() {
    next = 0;
    last = clock_type::now();
  }
  void mark() {
    const auto now = clock_type::now();
    seconds[next++] += std::chrono::duration<double>(now - last).count();
    last = now;
  }
  void report(benchmark::State& state) const {
    double total = 0;
    for (double s : seconds) total += s;
    for (int k = 0; k < N; ++k) state.counters[std::string(names[k]) + "_%"] = 100.0 * seconds[k] / total;
  }
};

void Scene4Shares(benchmark::State& state) {
  LandscapeBench bench(4);
  Shares<7> shares{{"advance", "project_prepare", "steps", "mapping", "background", "quads", "show"}};
  for (auto _ : state) {
    shares.start();
    scene4_advance();
    shares.mark();
    scene4_landscape();
    shares.mark();
    scene4_read_steps();
    shares.mark();
    scene4_background_mapping();
    shares.mark();
    scene4_background_pass();
    shares.mark();
    draw_landscape_quads();
    shares.mark();
    scene4_show();
    shares.mark();
  }
  shares.report(state);
}
BENCHMARK(Scene4Shares);

void Scene5Shares(benchmark::State& state) {
  LandscapeBench bench(5);
  Shares<5> shares{{"project_prepare", "picture_quads", "caption", "mosaic", "advance"}};
  for (auto _ : state) {
    shares.start();
    scene5_landscape();
    shares.mark();
    scene5_compose();
    shares.mark();
    scene5_caption();
    shares.mark();
    mosaic_present(mosaic_factor(song_row));
    shares.mark();
    scene5_advance(read_elapsed_steps());
    shares.mark();
  }
  shares.report(state);
}
BENCHMARK(Scene5Shares);

// The whole show as `quib --headless` runs it (card fitted, no frames saved): machine
// time over host time. Esc at 200 s ends it should the music never end it.
class QuietOfflineHost : public pc::OfflineHost {
 public:
  QuietOfflineHost() : OfflineHost(Options{}) {}
  void print(std::string_view) override {}  // the end message, once per run
};

void WholeShowOffline(benchmark::State& state) {
  double machine_seconds = 0, host_seconds = 0;
  for (auto _ : state) {
    QuietOfflineHost host;
    pc::Machine machine(host, pc::MachineConfig{0x220, false});
    machine.schedule_key(200'000 * pc::NS_PER_MS, pc::SCAN_ESC);
    const auto start = clock_type::now();
    machine.run(&program_entry);
    host_seconds += std::chrono::duration<double>(clock_type::now() - start).count();
    machine_seconds += static_cast<double>(machine.now()) / 1e9;
  }
  state.counters["show_s"] = machine_seconds / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = machine_seconds / host_seconds;
}
BENCHMARK(WholeShowOffline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
