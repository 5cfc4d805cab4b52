#include "app/run_set_up.h"

#include <string>
#include <utility>

#include "hosts/sound_grid.h"
#include "program/show_state.h"
#include "program/startup.h"

namespace quib::app {

namespace {
// A key press lasts this long before its break code.
constexpr pc::machine_ns KEY_HELD = 100 * pc::NS_PER_MS;
}  // namespace

void press_esc(pc::Machine& machine, pc::machine_ns at) {
  machine.schedule_key(at, pc::SCAN_ESC);
  machine.schedule_key(at + KEY_HELD, pc::SCAN_ESC | pc::BREAK_BIT);
}

RunSetUp::RunSetUp(pc::Host& shown, const RunPlan& plan)
    : start_at_(plan.start_at),
      primes_sound_(plan.primes_sound),
      skip_(plan.start_at ? std::make_unique<pc::SkipAheadHost>(shown) : nullptr),
      machine_(skip_ ? static_cast<pc::Host&>(*skip_) : shown,
               pc::MachineConfig{plan.card ? CARD_BASE : std::uint16_t{0}, false}),
      watch_(machine_),
      store_(plan.store) {
  if (store_ == nullptr) return;
  taker_ = std::make_unique<SnapshotTaker>(watch_, *store_, plan.card, plan.every);
  if (plan.nearby != nullptr)
    nearby_taker_ = std::make_unique<SnapshotTaker>(watch_, *plan.nearby, plan.card, SNAPSHOT_NEARBY_EVERY);
  if (!start_at_ || !plan.resume) return;
  if (plan.nearby != nullptr) resume_from_ = plan.nearby->before(*start_at_);
  if (auto newer = snapshot_to_resume(resume_from_ ? resume_from_->time : -1)) resume_from_ = newer;
  if (!resume_from_) return;
  // After its start-up the program takes the snapshot's state instead of beginning
  // scene 1 (see resume).
  set_resume_hook([this] { return resume(); });
}

RunSetUp::~RunSetUp() { set_resume_hook(nullptr); }

// A snapshot that does not restore (a file made by hand, or damaged in a way its
// checksum missed) is let go, and the next older one tried, down to power-on; a
// refused restore has changed nothing, so the run is as it was after start-up.
int RunSetUp::resume() {
  for (;;) {
    std::string error;
    const int scene = put_back(*resume_from_, machine_, error);
    if (scene != 0) {
      taker_->resumed_from(*resume_from_);
      if (nearby_taker_) nearby_taker_->resumed_from(*resume_from_);
      resume_from_.reset();
      resumed_ = true;
      return scene;
    }
    store_->discard(resume_from_->time, error);
    resume_from_ = snapshot_to_resume();
    if (!resume_from_) return 0;
  }
}

std::optional<ShowSnapshot> RunSetUp::snapshot_to_resume(pc::machine_ns newer_than) const {
  std::optional<ShowSnapshot> newest = store_->before(*start_at_, newer_than);
  if (!newest || !primes_sound_) return newest;
  const pc::machine_ns primed_from = newest->time - pc::GridResampler::PRIMING;
  const StartPoint far_enough{StartPoint::Kind::time, static_cast<int>(primed_from / pc::NS_PER_MS)};
  return store_->before(far_enough, newer_than);
}

void RunSetUp::on_join(std::function<void()> joined) {
  join_watched_ = true;
  if (!start_at_) {
    joined();
    return;
  }
  watch_for_start(watch_, *start_at_, [this, joined = std::move(joined)] { skip_->reach(machine_, joined); });
}

int RunSetUp::run() {
  if (!join_watched_) on_join([] {});
  return machine_.run(&quib::program_entry);
}

}  // namespace quib::app
