// Conversion of the chip's output to the host rate.
#include "hosts/resampler.h"

#include <gtest/gtest.h>
#include <soxr.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace pc {
namespace {

// `seconds` of a 1 kHz sine of amplitude 16000, left and right alike.
std::vector<std::int16_t> sine(double rate, double seconds) {
  std::vector<std::int16_t> s;
  const int frames = static_cast<int>(std::lround(rate * seconds));
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * 1000 * i / rate)));
    s.push_back(v);
    s.push_back(v);
  }
  return s;
}

std::vector<std::int16_t> resample_in_chunks(const std::vector<std::int16_t>& in, double rate, std::size_t chunk) {
  Resampler resampler;
  std::vector<std::int16_t> out;
  for (std::size_t at = 0; at < in.size(); at += 2 * chunk) {
    const std::size_t frames = std::min(chunk, (in.size() - at) / 2);
    resampler.push(in.data() + at, frames, rate, out);
  }
  resampler.flush(out);
  return out;
}

double rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Resampler, SineKeepsItsDurationAndLevel) {
  for (const double rate : {30'870.0, 44'100.0, 19'293.75}) {
    const std::vector<std::int16_t> out = resample_in_chunks(sine(rate, 1.0), rate, 441);
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 48'000.0, 2.0) << rate;
    // Away from the stream's two edges the level is the input's, 16000 / sqrt 2.
    EXPECT_NEAR(rms(out, 2 * 4800, 2 * 43'200), 16000 / std::sqrt(2.0), 16.0) << rate;
  }
}

TEST(Resampler, SameInputGivesTheSameOutputInAnyChunking) {
  const std::vector<std::int16_t> in = sine(30'870.0, 0.5);
  EXPECT_EQ(resample_in_chunks(in, 30'870.0, 64), resample_in_chunks(in, 30'870.0, 4096));
}

// The library's own 16-bit path, with the quality the resampler sets: what the
// resampler's float input at its gain must give bit for bit.
std::vector<std::int16_t> resample_16_bit(const std::vector<std::int16_t>& in, double rate) {
  soxr_io_spec_t io_spec = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io_spec.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ | SOXR_LINEAR_PHASE, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_t stream = soxr_create(rate, Resampler::HOST_RATE, 2, nullptr, &io_spec, &quality, &runtime);
  std::vector<std::int16_t> out(in.size() * 2 + 8192);
  std::size_t made = 0;
  soxr_process(stream, in.data(), in.size() / 2, nullptr, out.data(), out.size() / 2, &made);
  std::size_t tail = 0;
  do {
    soxr_process(stream, nullptr, 0, nullptr, out.data() + 2 * (made + tail), out.size() / 2 - made - tail, &tail);
    made += tail;
  } while (tail > 0);
  soxr_delete(stream);
  out.resize(2 * made);
  return out;
}

// Full-scale square waves that overshoot and clip, a quiet sine, the extremes
// -32768 and 32767, the two sides different: the same samples as the library's
// 16-bit path.
TEST(Resampler, GivesTheLibrarysOwn16BitOutput) {
  std::vector<std::int16_t> in;
  for (int i = 0; i < 30'870; ++i) {
    const bool high = (i / 37) % 2 == 0;
    in.push_back(static_cast<std::int16_t>(i < 10'000 ? (high ? 32767 : -32768) : i % 5 - 2));
    in.push_back(static_cast<std::int16_t>(std::lround(300 * std::sin(i * 0.013))));
  }
  for (const double rate : {30'870.0, 44'100.0}) {
    EXPECT_EQ(resample_in_chunks(in, rate, 441), resample_16_bit(in, rate)) << rate;
  }
}

TEST(Resampler, NewInputRateFlushesAndStartsAgain) {
  Resampler resampler;
  std::vector<std::int16_t> out;
  resampler.push(sine(44'100.0, 0.5), 44'100.0, out);
  resampler.push(sine(30'870.0, 0.5), 30'870.0, out);
  resampler.flush(out);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 48'000.0, 4.0);
}

}  // namespace
}  // namespace pc
