// When the live window presents. On a display that gives its refresh rate, once a
// refresh: the renderer's vertical sync holds each present to its refresh, and
// the timer wakes the host a little before it so that it is there in time. A
// display that gives no rate (a virtual one, a remote one) has no refresh to meet:
// each frame is then presented as it falls due, at the frames' own 70.086 Hz.
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

class RefreshTimer {
 public:
  // Early by this much, the present waits for its refresh in vertical sync.
  static constexpr std::int64_t EARLY_NS = 2 * NS_PER_MS;

  // The display's rate in hertz; 0 when it gives none.
  void set_rate(int hz) { period_ns_ = hz > 0 ? NS_PER_SECOND / hz : 0; }
  bool at_refresh() const { return period_ns_ > 0; }

  // Whether a present may happen at `now_ns`.
  bool due(std::int64_t now_ns) const { return period_ns_ == 0 || now_ns >= next_ns_ - EARLY_NS; }
  // A refresh's turn has come at `now_ns`, a new picture shown or not.
  void passed(std::int64_t now_ns) {
    if (period_ns_ == 0) return;
    // After a stall the refreshes missed are gone: the count starts again from here.
    if (now_ns - next_ns_ > period_ns_) next_ns_ = now_ns;
    next_ns_ += period_ns_;
  }
  // How long from `now_ns` until a present may happen; 0 when not at refresh.
  std::int64_t wait_ns(std::int64_t now_ns) const {
    if (period_ns_ == 0) return 0;
    const std::int64_t wait = next_ns_ - EARLY_NS - now_ns;
    return wait > 0 ? wait : 0;
  }

 private:
  std::int64_t period_ns_ = 0;
  std::int64_t next_ns_ = 0;
};

}  // namespace pc
