// The card's line-out stage: the amplifier between the chip's 16-bit mix and the
// socket. The card doubles the mix (+6 dB) and clips it once to 16 bits; the chip
// itself mixes at unity and leaves that headroom unused. Every host applies this
// stage to the chip's output before it resamples, plays, records or hands it to a
// page, so that all of them sound alike.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class LineOut {
 public:
  // The trim a listener may set on top of the card's own gain, in dB.
  static constexpr double LEAST_TRIM_DB = -30.0;
  static constexpr double MOST_TRIM_DB = 12.0;

  // The card's gain moved by `trim_db`, within the range above; 0 is the card's
  // own line out, an exact doubling.
  explicit LineOut(double trim_db = 0.0);

  // Amplifies interleaved samples in place, each clipped to -32768..32767.
  void apply(std::vector<std::int16_t>& samples) const;

  // The gain in 1/4096ths: 8192 is the card's own.
  std::int32_t gain_q12() const { return gain_q12_; }

 private:
  std::int32_t gain_q12_;
};

}  // namespace pc
