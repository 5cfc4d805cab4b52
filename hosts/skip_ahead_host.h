// Runs the show unseen and unheard up to a start point, as fast as the CPU allows,
// then hands everything to the host that shows it (a window, a recorder). The
// machine runs exactly as in a full run, so from the start point on every frame
// and every sound is the one the full run has there.
#pragma once

#include <functional>

#include "pc/host.h"

namespace pc {

class SkipAheadHost : public Host {
 public:
  explicit SkipAheadHost(Host& shown) : shown_(shown) {}

  // The start point is here (machine time now): the shown host takes over, once
  // `joined` has made it ready. A retrace that began at this very moment (a scene
  // starts at the retrace it waited for) is the first frame it gets. Called from
  // inside the run, by whatever watches for the start (a scene mark, a timer
  // interrupt).
  void reach(Machine& machine, const std::function<void()>& joined);
  bool reached() const { return reached_; }

  // Before the start point the machine still takes each retrace's snapshot, for a
  // start point that comes at that retrace; none of them is shown.
  bool wants_frames() const override { return shown_.wants_frames(); }
  void frame(const Snapshot& snapshot) override {
    if (reached_) shown_.frame(snapshot);
  }
  machine_ns catch_up_time(machine_ns now) override { return reached_ ? shown_.catch_up_time(now) : now; }
  void paced(Machine& machine, machine_ns now) override;
  // The program's text always reaches the terminal, start point or not.
  void print(std::string_view text) override { shown_.print(text); }

  // At the end of every wait before the start point, where the shown host's own
  // pacing is not called: what must be heard all along (a stop) looks in here.
  std::function<void(Machine&)> while_unseen;
  // For a run that keeps the sound: the card is heard before the start point too,
  // and this takes its sound at the end of every wait and at the start point, so
  // that the sound after the start point comes out of a resampler that heard what
  // came before it, as in the full run.
  std::function<void(Machine&)> hear_unseen;

 private:
  void drop_sound(Machine& machine);
  void take_unseen_sound(Machine& machine);

  Host& shown_;
  bool reached_ = false;
};

}  // namespace pc
