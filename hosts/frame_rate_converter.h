// The retraces' snapshots as frames at a rate of the viewer's choosing: frame k
// stands for the output frame's time [t_k, t_k+1), t_k = origin + floor(k x 1e9 /
// fps) ns of machine time. Sampled, it is the snapshot on screen at t_k (the newest
// whose time is <= t_k; the blank power-on screen before the first retrace);
// blended, the frames on screen during its time averaged by how long each was
// shown there (frame_blend.h).
#pragma once

#include <cstdint>
#include <functional>

#include "hosts/frame_blend.h"
#include "pc/host.h"
#include "pc/machine_time.h"

namespace pc {

class FrameRateConverter {
 public:
  // Frame k is ready: the snapshot when sampling, the blend's mean (frame_blend.h)
  // when blending.
  struct Frame {
    std::int64_t index;
    const Snapshot* sampled;
    const std::vector<std::uint16_t>* blended;
  };
  using Ready = std::function<void(const Frame&)>;

  FrameRateConverter(int fps, bool blend, machine_ns origin, Ready ready);

  // Snapshots in retrace order; the ones before `origin` only say what is on screen there.
  void frame(const Snapshot& snapshot);
  // The frames up to the one on screen at `end` (at least one), the last snapshot
  // staying on screen to the end of its time.
  void finish(machine_ns end);

  machine_ns frame_time(std::int64_t k) const { return origin_ + period_time(k, 1, fps_); }

 private:
  // The shown snapshot stays on screen until `until`: the frames whose time ends
  // by then are ready (sampled: the frames that begin before it).
  void show_until(machine_ns until);

  int fps_;
  bool blending_;
  machine_ns origin_;
  Ready ready_;
  Snapshot shown_;             // on screen; at first the blank text screen of power-on
  machine_ns shown_from_ = 0;  // the time up to which it has been counted
  std::int64_t next_ = 0;      // the frame being made
  FrameBlend blend_;
};

}  // namespace pc
