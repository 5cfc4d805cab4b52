#include "tools/composer/dsp.h"

namespace composer::dsp {

namespace {

// Taylor series of sin on -pi/2..pi/2; with terms to x^17 the error is below 1e-15.
double sine_half_pi(double x) {
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 8; ++n) {
    term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// Whole part towards minus infinity, without <cmath>.
double floor_of(double x) {
  const auto truncated = static_cast<double>(static_cast<std::int64_t>(x));
  return truncated > x ? truncated - 1.0 : truncated;
}

}  // namespace

double sine_cycles(double x) {
  double f = x - floor_of(x);  // 0..1 cycles
  // Fold onto -1/4..1/4 cycles, where the series is accurate.
  if (f > 0.75) {
    f -= 1.0;
  } else if (f > 0.25) {
    f = 0.5 - f;
  }
  return sine_half_pi(2.0 * PI * f);
}

double exponential(double x) {
  // e^x = (e^(x/64))^64: the series converges fast for the small argument.
  const double y = x / 64.0;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 16; ++n) {
    term = term * y / static_cast<double>(n);
    sum += term;
  }
  for (int i = 0; i < 6; ++i) {
    sum *= sum;
  }
  return sum;
}

double power_of_two(double x) { return exponential(x * 0.69314718055994530942); }

double Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

std::vector<std::int8_t> to_pcm8(const std::vector<double>& signal, double peak) {
  std::vector<std::int8_t> pcm(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double v = signal[i] * peak;
    double r = v < 0.0 ? -floor_of(-v + 0.5) : floor_of(v + 0.5);
    if (r > 127.0) {
      r = 127.0;
    }
    if (r < -127.0) {
      r = -127.0;
    }
    pcm[i] = static_cast<std::int8_t>(r);
  }
  return pcm;
}

double peak_of(const std::vector<double>& signal) {
  double peak = 0.0;
  for (const double v : signal) {
    const double a = v < 0.0 ? -v : v;
    if (a > peak) {
      peak = a;
    }
  }
  return peak;
}

}  // namespace composer::dsp
