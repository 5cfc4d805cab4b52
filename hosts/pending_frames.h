// The snapshots a live host (the window, the page) has drawn ahead of what the
// viewer hears: each is due once the sound reaches its machine time, and a present
// shows the newest due one (older ones were never visible). After a seek the new
// run's first frame is due either when its sound is heard, as every other (a host
// whose clock counts the new run's sound from the cut on), or as soon as it is
// drawn, within a frame of its sound, which starts at the join (a host whose clock
// cannot tell); the frames after it follow the sound again.
#pragma once

#include <cstddef>
#include <deque>

#include "pc/host.h"

namespace pc {

class PendingFrames {
 public:
  // The longest sound queue's worth of retraces; beyond it the oldest go.
  static constexpr std::size_t MOST = 48;

  void add(const Snapshot& snapshot) {
    if (frames_.size() >= MOST) frames_.pop_front();
    frames_.push_back(snapshot);
  }
  enum class Landing { at_once, with_its_sound };
  // A seek: what was drawn goes; the next frame drawn is the landing.
  void begin_again(Landing landing = Landing::at_once) {
    frames_.clear();
    landing_ = true;
    land_at_once_ = landing == Landing::at_once;
  }

  bool empty() const { return frames_.empty(); }
  // Whether the oldest is due, the sound having reached `heard`.
  bool next_due(machine_ns heard) const {
    return !frames_.empty() && ((landing_ && land_at_once_) || frames_.front().time <= heard);
  }
  machine_ns next_time() const { return frames_.front().time; }
  // The oldest, off the queue, into `shown`.
  void take(Snapshot& shown) {
    shown = frames_.front();
    frames_.pop_front();
  }

  // From begin_again until `landed`: the frame taken is a seek's first.
  bool landing() const { return landing_; }
  // The seek's first frame is out; whether there was one to land.
  bool landed() {
    const bool was = landing_;
    landing_ = false;
    return was;
  }

 private:
  std::deque<Snapshot> frames_;
  bool landing_ = false;
  bool land_at_once_ = true;
};

}  // namespace pc
