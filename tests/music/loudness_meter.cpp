#include "tests/music/loudness_meter.h"

#include <cmath>
#include <limits>

namespace quib::test {
namespace {

// One second-order section in direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The K-weighting at 48 kHz, the standard's own coefficients: a high shelf of
// about +4 dB above 1.5 kHz (the head), then a high pass near 38 Hz.
Biquad shelf() { return {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585}; }
Biquad high_pass() { return {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}; }

double lufs(double power) { return -0.691 + 10.0 * std::log10(power); }

}  // namespace

LoudnessMeter::LoudnessMeter(const std::vector<std::int16_t>& stereo) : frames_(stereo.size() / 2) {
  Biquad filters[2][2] = {{shelf(), high_pass()}, {shelf(), high_pass()}};
  step_power_.assign(frames_ / STEP, 0.0);
  for (std::size_t i = 0; i < step_power_.size() * STEP; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      const double x = stereo[2 * i + static_cast<std::size_t>(ch)] / 32768.0;
      const double k = filters[ch][1](filters[ch][0](x));
      step_power_[i / STEP] += k * k / static_cast<double>(STEP);
    }
  }
}

double LoudnessMeter::integrated(std::size_t from, std::size_t to) const {
  // A block is four steps; it starts on a step boundary inside the range.
  std::vector<double> blocks;
  for (std::size_t s = (from + STEP - 1) / STEP; (s + 4) * STEP <= to && s + 4 <= step_power_.size(); ++s)
    blocks.push_back((step_power_[s] + step_power_[s + 1] + step_power_[s + 2] + step_power_[s + 3]) / 4.0);
  auto gated_mean = [&blocks](double gate) {
    double sum = 0.0;
    int count = 0;
    for (const double p : blocks) {
      if (lufs(p) > gate) {
        sum += p;
        ++count;
      }
    }
    return count == 0 ? 0.0 : sum / count;
  };
  const double above_absolute = gated_mean(-70.0);
  if (above_absolute == 0.0) return -std::numeric_limits<double>::infinity();
  return lufs(gated_mean(lufs(above_absolute) - 10.0));
}

}  // namespace quib::test
