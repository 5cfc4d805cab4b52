#include "app/show_run.h"

#include <cstdio>

namespace quib::app {

namespace {
RunPlan plan_for(const Options& options, SnapshotStore* nearby) {
  RunPlan plan{!options.no_sound, options.start_at};
  if (options.no_cache) return plan;
  // The cache folder, else memory: seeking in the window works without a folder.
  // A snapshot holds the chip's output that nobody has taken yet, mixed without
  // the muted channels: a run with some muted keeps its snapshots in memory, for
  // its own seeks, and leaves the cache to runs that hear every channel.
  SnapshotCache& cache = SnapshotCache::for_runs(plan.card);
  if (cache.usable() && options.heard_voices == pc::ALL_VOICES_HEARD) {
    plan.store = &cache;
  } else {
    static SnapshotMemory memory_with_card, memory_without_card;
    plan.store = plan.card ? &memory_with_card : &memory_without_card;
  }
  plan.nearby = nearby;
  plan.resume = options.timeline_file.empty();
  plan.primes_sound = !options.wav_file.empty() || !options.record_file.empty();
  return plan;
}
}  // namespace

int fail(const std::string& message) {
  std::fprintf(stderr, "quib: %s\n", message.c_str());
  return 2;
}

ShowRun::ShowRun(pc::Host& shown, const Options& options, SnapshotStore* nearby)
    : RunSetUp(shown, plan_for(options, nearby)) {
  // --mute and --solo: the chip leaves voices out of its sum, and nothing else changes.
  if (pc::Gf1* card = machine().gf1()) card->set_heard_voices(options.heard_voices);
  if (options.esc_at_ms) press_esc(machine(), *options.esc_at_ms * pc::NS_PER_MS);
}

}  // namespace quib::app
