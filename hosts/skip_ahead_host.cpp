#include "hosts/skip_ahead_host.h"

#include <vector>

#include "pc/machine.h"

namespace pc {

void SkipAheadHost::reach(Machine& machine, const std::function<void()>& joined) {
  if (reached_) return;
  // The shown host hears the card from this moment on: what it played before is
  // dropped, or has only primed the shown host's resampler.
  take_unseen_sound(machine);
  if (Gf1* card = machine.gf1()) card->set_unheard(false);
  reached_ = true;
  joined();
  if (const Snapshot* begun = machine.snapshot_begun_now(); begun != nullptr && shown_.wants_frames())
    shown_.frame(*begun);
}

void SkipAheadHost::paced(Machine& machine, machine_ns now) {
  if (reached_) {
    shown_.paced(machine, now);
    return;
  }
  // Until the start point the card's voices only move: nothing of it is heard.
  if (Gf1* card = machine.gf1(); card != nullptr && !hear_unseen) card->set_unheard(true);
  take_unseen_sound(machine);
  if (while_unseen) while_unseen(machine);
}

void SkipAheadHost::take_unseen_sound(Machine& machine) {
  if (hear_unseen)
    hear_unseen(machine);
  else
    drop_sound(machine);
}

void SkipAheadHost::drop_sound(Machine& machine) {
  // The card keeps playing (its voices must stand where the full run has them);
  // its output is simply not kept.
  Gf1* card = machine.gf1();
  if (card == nullptr) return;
  card->advance(machine.now());
  static thread_local std::vector<std::int16_t> unheard;
  unheard.clear();
  card->take_output(unheard);
}

}  // namespace pc
