// Deterministic signal helpers for the sample synthesiser.
//
// Everything here uses only IEEE additions, subtractions, multiplications and
// divisions (no libm), so the generated samples are the same bytes on every
// platform and compiler that follows IEEE double arithmetic.
#pragma once

#include <cstdint>
#include <vector>

namespace composer::dsp {

inline constexpr double PI = 3.14159265358979323846;

// sin(2 pi x): x in cycles, any sign and size.
double sine_cycles(double x);

// e^x for the envelope range used here (|x| below about 50).
double exponential(double x);

// 2^x, for pitch ratios.
double power_of_two(double x);

// The classic 32-bit xorshift generator: the noise of the drums, fixed seeds.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  // Uniform in -1..1.
  double next();

 private:
  std::uint32_t state_;
};

// Turns a signal of peak about 1.0 into 8-bit signed PCM at the given peak
// (rounded half away from zero, clamped to -127..127).
std::vector<std::int8_t> to_pcm8(const std::vector<double>& signal, double peak);

// Largest absolute value of a signal.
double peak_of(const std::vector<double>& signal);

}  // namespace composer::dsp
