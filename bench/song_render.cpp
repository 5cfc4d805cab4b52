// The whole song rendered to 48 kHz stereo: our player driving the GF1 model through
// the resampler, next to libopenmpt rendering the same module. Reported as a
// multiple of real time (the "x_realtime" counter).
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>

#include <vector>

#include "assets/assets.h"
#include "hosts/resampler.h"
#include "hosts/scripted_host.h"
#include "music/music.h"
#include "pc/machine.h"
#include "program/startup.h"

namespace {

// Renders one song in two ways against the same yardstick. The first benchmark builds a machine,
// loads and starts the music, then steps machine time frame by frame and passes the chip's output
// through the resampler; the second has libopenmpt decode the module straight from memory. Both
// counters divide this fixed length by wall time, so libopenmpt's own frame count does not enter
// the result.
constexpr double SONG_SECONDS = 157.134;

void OurPlayerThroughTheChip(benchmark::State& state) {
  for (auto _ : state) {
    pc::ScriptedHost host;
    pc::Machine machine(host, pc::MachineConfig{0x220, false});
    quib::music_reset_data();
    pc::dos_resize_memory(0x7000);
    quib::music_init();
    quib::music_rewind();
    quib::music_load();
    quib::music_start();
    pc::Resampler resampler;
    std::vector<std::int16_t> chip, out;
    out.reserve(static_cast<std::size_t>(SONG_SECONDS * 48000 * 2) + 4096);
    // Take the sound once a frame, as the hosts do.
    for (pc::machine_ns t = 0; t < static_cast<pc::machine_ns>(SONG_SECONDS * 1e9); t += 14'268'123) {
      // The machine moves to t before the chip is asked for sound up to t, so that the player's
      // work until then is in it. Steps of 14,268,123 ns make 11,013 pulls, the first at t = 0.
      machine.advance_to(t);
      machine.gf1()->advance(t);
      chip.clear();
      machine.gf1()->take_output(chip);
      resampler.push(chip, machine.gf1()->frame_rate(), out);
    }
    resampler.flush(out);
    benchmark::DoNotOptimize(out.data());
    quib::music_stop();
    quib::music_free();
  }
  state.counters["x_realtime"] =
      benchmark::Counter(SONG_SECONDS * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(OurPlayerThroughTheChip)->Unit(benchmark::kMillisecond)->UseRealTime();

void LibopenmptAt48kHz(benchmark::State& state) {
  for (auto _ : state) {
    openmpt_module* module = openmpt_module_create_from_memory2(assets::module_file, assets::MODULE_BYTES, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::int16_t> buffer(2 * 4800);
    std::size_t frames = 0;
    // Each read asks for 4,800 frames, a tenth of a second, and the buffer has two samples for
    // each; a return of zero marks the end of the song.
    for (std::size_t n; (n = openmpt_module_read_interleaved_stereo(module, 48000, 4800, buffer.data())) > 0;)
      frames += n;
    benchmark::DoNotOptimize(frames);
    openmpt_module_destroy(module);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(SONG_SECONDS * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(LibopenmptAt48kHz)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
