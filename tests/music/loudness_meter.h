// Loudness of 48 kHz stereo as the broadcast standard measures it (ITU-R BS.1770,
// EBU R128): K-weighting, 400 ms blocks every 100 ms, an absolute gate at -70 LUFS
// and a relative one 10 LU below the loudness of the blocks that pass the first;
// and the loudness range of EBU Tech 3342 from 3 s blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quib::test {

class LoudnessMeter {
 public:
  static constexpr int RATE = 48'000;
  static constexpr std::size_t STEP = RATE / 10;        // 100 ms
  static constexpr std::size_t BLOCK = 4 * STEP;        // 400 ms
  static constexpr std::size_t SHORT_TERM = 30 * STEP;  // 3 s

  explicit LoudnessMeter(const std::vector<std::int16_t>& stereo);

  // Gated loudness of the blocks that lie wholly in frames [from, to), in LUFS;
  // -infinity if none passes the gates.
  double integrated(std::size_t from, std::size_t to) const;
  double integrated() const { return integrated(0, frames_); }
  // Loudness range (LU) of the short-term blocks that lie wholly in [from, to).
  double range(std::size_t from, std::size_t to) const;
  double range() const { return range(0, frames_); }

 private:
  // Mean power of each run of `steps` steps that lies wholly in [from, to).
  std::vector<double> blocks(std::size_t from, std::size_t to, std::size_t steps) const;

  std::size_t frames_;
  std::vector<double> step_power_;  // K-weighted mean square of each 100 ms step, both channels summed
};

}  // namespace quib::test
