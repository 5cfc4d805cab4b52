#include "tests/music/loudness_meter.h"

#include <algorithm>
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

std::vector<double> LoudnessMeter::blocks(std::size_t from, std::size_t to, std::size_t steps) const {
  // A block starts on a step boundary inside the range and lies wholly in it.
  std::vector<double> out;
  for (std::size_t s = (from + STEP - 1) / STEP; (s + steps) * STEP <= to && s + steps <= step_power_.size(); ++s) {
    double sum = 0.0;
    for (std::size_t k = 0; k < steps; ++k) sum += step_power_[s + k];
    out.push_back(sum / static_cast<double>(steps));
  }
  return out;
}

double LoudnessMeter::integrated(std::size_t from, std::size_t to) const {
  const std::vector<double> power = blocks(from, to, BLOCK / STEP);
  auto gated_mean = [&power](double gate) {
    double sum = 0.0;
    int count = 0;
    for (const double p : power) {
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

double LoudnessMeter::range(std::size_t from, std::size_t to) const {
  // Short-term loudness every 100 ms, gated at -70 LUFS and then 20 LU below the
  // mean of what passed; the range is the spread from the 10th to the 95th
  // percentile of what remains.
  std::vector<double> loudness;
  for (const double p : blocks(from, to, SHORT_TERM / STEP))
    if (lufs(p) > -70.0) loudness.push_back(p);
  if (loudness.empty()) return 0.0;
  double sum = 0.0;
  for (const double p : loudness) sum += p;
  const double gate = lufs(sum / static_cast<double>(loudness.size())) - 20.0;
  std::vector<double> kept;
  for (const double p : loudness)
    if (lufs(p) > gate) kept.push_back(lufs(p));
  std::sort(kept.begin(), kept.end());
  const auto percentile = [&kept](double q) {
    return kept[static_cast<std::size_t>(q * static_cast<double>(kept.size() - 1) + 0.5)];
  };
  return percentile(0.95) - percentile(0.10);
}

}  // namespace quib::test
