// The whole show offline, as `quib --headless` runs it but with every retrace
// snapshot looked at: the time for one run, and hashes of every frame (pixels and
// DAC) and of the 48 kHz sound as the label, so a faster renderer can be checked to
// give the same show bit for bit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "hosts/fnv1a.h"
#include "hosts/offline_host.h"
#include "pc/machine.h"
#include "program/startup.h"

namespace {

struct ShowHashes {
  std::uint64_t frames = quib::FNV1A_OFFSET;
  std::uint64_t sound = 0;
  std::int64_t frame_count = 0;
};

ShowHashes run_show(bool hash_frames) {
  ShowHashes hashes;
  pc::OfflineHost host(pc::OfflineHost::Options{"", 1, true});
  if (hash_frames) {
    host.on_frame = [&hashes](const pc::Snapshot& s) {
      hashes.frames = quib::fnv1a(s.pixels.data(), s.pixels.size(), hashes.frames);
      hashes.frames = quib::fnv1a(s.dac.data(), s.dac.size(), hashes.frames);
      ++hashes.frame_count;
    };
  }
  pc::Machine machine(host, pc::MachineConfig{0x220, false});
  machine.run(&quib::program_entry);
  host.finish_sound(machine);
  hashes.sound = quib::fnv1a(host.sound().data(), host.sound().size() * 2);
  return hashes;
}

// With every snapshot hashed: the reference for identical output.
void BM_WholeShowHashed(benchmark::State& state) {
  ShowHashes hashes;
  for (auto _ : state) hashes = run_show(true);
  char label[96];
  std::snprintf(label, sizeof label, "frames %016llx sound %016llx (%lld snapshots)",
                static_cast<unsigned long long>(hashes.frames), static_cast<unsigned long long>(hashes.sound),
                static_cast<long long>(hashes.frame_count));
  state.SetLabel(label);
}
BENCHMARK(BM_WholeShowHashed)->Unit(benchmark::kMillisecond)->Iterations(1);

// As the headless run: no snapshots taken.
void BM_WholeShow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(run_show(false));
}
BENCHMARK(BM_WholeShow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
