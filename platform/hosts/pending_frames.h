// The snapshots a live host (the window, the page) has drawn ahead of what the
// viewer hears: each is due once the sound reaches its machine time, and a present
// shows the newest due one (older ones were never visible). After a seek the new
// run's first frame is due as soon as it is drawn, within a frame of its sound,
// which starts at the join; the frames after it follow the sound again.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/host.h"

namespace pc {

class PendingFrames {
 public:
  // The longest sound queue's worth of retraces; beyond it the oldest go.
  static constexpr std::size_t MOST = 48;

  void add(const Snapshot& snapshot) {
    if (frames_.size() >= MOST) frames_.pop_front();
    frames_.push_back(snapshot);
  }
  // A seek: what was drawn goes, and the next frame drawn is due at once.
  void begin_again() {
    frames_.clear();
    landing_ = true;
  }

  // Whether the oldest is due, the sound having reached `heard`.
  bool next_due(machine_ns heard) const { return !frames_.empty() && (landing_ || frames_.front().time <= heard); }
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
};

}  // namespace pc
