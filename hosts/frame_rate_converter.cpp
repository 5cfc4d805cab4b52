#include "hosts/frame_rate_converter.h"

#include <algorithm>
#include <utility>

namespace pc {

FrameRateConverter::FrameRateConverter(int fps, bool blend, machine_ns origin, Ready ready)
    : fps_(fps), blending_(blend), origin_(origin), ready_(std::move(ready)) {}

void FrameRateConverter::show_until(machine_ns until) {
  if (!blending_) {
    for (; frame_time(next_) < until; ++next_) ready_({next_, &shown_, nullptr});
  } else {
    for (;;) {
      const machine_ns frame_end = frame_time(next_ + 1);
      blend_.add(shown_, std::min(until, frame_end) - std::max(frame_time(next_), shown_from_));
      if (frame_end > until) break;
      ready_({next_++, nullptr, &blend_.take()});
    }
  }
  shown_from_ = std::max(shown_from_, until);
}

void FrameRateConverter::frame(const Snapshot& snapshot) {
  show_until(snapshot.time);
  shown_ = snapshot;
}

void FrameRateConverter::finish(machine_ns end) {
  const machine_ns last = std::max(end, frame_time(0));  // a file has at least one frame
  show_until(last + 1);
  // Blended, the frame on screen at the end takes the last snapshot to its own end.
  if (blending_ && frame_time(next_) <= last) show_until(frame_time(next_ + 1));
}

}  // namespace pc
