// What a camera's exposure catches of the monitor: the frames shown during one
// output frame's time, averaged by how long each was on screen.
//
// The average is taken per value of the 320 x 200 screen in the DAC's 8-bit RGB
// (text mode is black), before any scaling: value = round(sum(v_i x d_i) x 256 /
// sum(d_i)), with d_i the nanoseconds snapshot i was shown and 8 fraction bits
// kept, rounded half up. The sharp scaler takes that as it takes a screen's values.
// Averaging the encoded values, not light, is what video tools do when they blend
// frames: a picture shown half the time against black comes out at half its values.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host.h"
#include "pc/machine_time.h"

namespace pc {

class FrameBlend {
 public:
  FrameBlend();

  // `snapshot` was on screen for `duration` of the output frame (nothing if <= 0).
  void add(const Snapshot& snapshot, machine_ns duration);
  // The weighted mean so far, 320 x 200 x RGB with 8 fraction bits; the blend then
  // starts again. Black when nothing was added.
  const std::vector<std::uint16_t>& take();
  // The blend starts again, what was added left out (no mean made).
  void clear();

 private:
  std::vector<std::uint64_t> sums_;  // value x nanoseconds, per RGB value of the screen
  std::uint64_t total_ = 0;          // nanoseconds added
  std::vector<std::uint16_t> mean_;
};

// 8-bit RGB from a picture with 8 fraction bits, rounded half up.
std::vector<std::uint8_t> rgb_8bit(const std::vector<std::uint16_t>& rgb_8_8);

}  // namespace pc
