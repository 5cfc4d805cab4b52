// Sequencer ticks per second on the shipped module, alone and with the two card
// phases that follow every tick on a card (the timer interrupt's heaviest work).
#include <benchmark/benchmark.h>

#include "hosts/scripted_host.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "music/voice_phases.h"
#include "pc/machine.h"

namespace {

void load_shipped_module() {
  quib::music_reset_data();
  pc::dos_resize_memory(0x7000);
  quib::music_init();
  quib::music_rewind();
  quib::music_load();
}

void BM_SequencerTick(benchmark::State& state) {
  pc::ScriptedHost host;
  pc::Machine machine(host, pc::MachineConfig{.gf1_base = 0});
  load_shipped_module();
  for (auto _ : state) quib::sequencer_tick();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = ticks");
}
BENCHMARK(BM_SequencerTick);

void BM_TickWithCardPhases(benchmark::State& state) {
  pc::ScriptedHost host;
  pc::Machine machine(host, pc::MachineConfig{.gf1_base = 0x220});
  load_shipped_module();
  for (auto _ : state) {
    quib::sequencer_tick();
    quib::ramp_down_phase();
    quib::voice_update_phase();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = ticks");
}
BENCHMARK(BM_TickWithCardPhases);

}  // namespace

BENCHMARK_MAIN();
