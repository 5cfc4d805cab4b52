#include "app/show_run.h"

#include <cstdio>

#include "program/show_state.h"
#include "program/startup.h"

namespace quib::app {

namespace {
constexpr std::uint16_t CARD_BASE = 0x220;  // the probe finds it on its second try
// A key press lasts this long before its break code.
constexpr pc::machine_ns KEY_HELD = 100 * pc::NS_PER_MS;

std::unique_ptr<pc::SkipAheadHost> skip_ahead_host(pc::Host& shown, const Options& options) {
  return options.start_at ? std::make_unique<pc::SkipAheadHost>(shown) : nullptr;
}
}  // namespace

int fail(const std::string& message) {
  std::fprintf(stderr, "quib: %s\n", message.c_str());
  return 2;
}

void press_esc(pc::Machine& machine, pc::machine_ns at) {
  machine.schedule_key(at, pc::SCAN_ESC);
  machine.schedule_key(at + KEY_HELD, pc::SCAN_ESC | pc::BREAK_BIT);
}

ShowRun::ShowRun(pc::Host& shown, const Options& options, SnapshotStore* nearby)
    : options_(options),
      skip_(skip_ahead_host(shown, options)),
      machine_(skip_ ? static_cast<pc::Host&>(*skip_) : shown,
               pc::MachineConfig{options.no_sound ? std::uint16_t{0} : CARD_BASE, false}),
      watch_(machine_) {
  // --mute and --solo: the chip leaves voices out of its sum, and nothing else changes.
  if (pc::Gf1* card = machine_.gf1()) card->set_heard_voices(options.heard_voices);
  if (options.esc_at_ms) press_esc(machine_, *options.esc_at_ms * pc::NS_PER_MS);
  if (options.no_cache) return;
  const bool card = !options.no_sound;
  // The cache folder, else memory: seeking in the window works without a folder.
  // A snapshot holds the chip's output that nobody has taken yet, mixed without
  // the muted channels: a run with some muted keeps its snapshots in memory, for
  // its own seeks, and leaves the cache to runs that hear every channel.
  SnapshotCache& cache = SnapshotCache::for_runs(card);
  if (cache.usable() && options.heard_voices == pc::ALL_VOICES_HEARD) {
    store_ = &cache;
  } else {
    static SnapshotMemory memory_with_card, memory_without_card;
    store_ = card ? &memory_with_card : &memory_without_card;
  }
  taker_ = std::make_unique<SnapshotTaker>(watch_, *store_, card);
  if (nearby != nullptr) nearby_taker_ = std::make_unique<SnapshotTaker>(watch_, *nearby, card, SNAPSHOT_NEARBY_EVERY);
  if (!options.start_at || !options.timeline_file.empty()) return;
  if (nearby != nullptr) resume_from_ = nearby->before(*options.start_at);
  if (auto newer = store_->before(*options.start_at, resume_from_ ? resume_from_->time : -1)) resume_from_ = newer;
  if (!resume_from_) return;
  // After its start-up the program takes the snapshot's state instead of beginning
  // scene 1 (see resume).
  set_resume_hook([this] { return resume(); });
}

ShowRun::~ShowRun() { set_resume_hook(nullptr); }

// A snapshot that does not restore (a file made by hand, or damaged in a way its
// checksum missed) is let go, and the next older one tried, down to power-on; a
// refused restore has changed nothing, so the run is as it was after start-up.
int ShowRun::resume() {
  for (;;) {
    std::string error;
    const int scene = put_back(*resume_from_, machine_, error);
    if (scene != 0) {
      taker_->resumed_from(*resume_from_);
      if (nearby_taker_) nearby_taker_->resumed_from(*resume_from_);
      resume_from_.reset();
      return scene;
    }
    store_->discard(resume_from_->time, error);
    resume_from_ = store_->before(*options_.start_at);
    if (!resume_from_) return 0;
  }
}

void ShowRun::on_join(std::function<void()> joined) {
  if (!options_.start_at) {
    joined();
    return;
  }
  watch_for_start(watch_, *options_.start_at, [this, joined = std::move(joined)] { skip_->reach(machine_, joined); });
}

int ShowRun::run() { return machine_.run(&quib::program_entry); }

}  // namespace quib::app
