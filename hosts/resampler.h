// Conversion of the chip's output (interleaved stereo int16 at its frame rate) to
// the host's 48 kHz stereo, through libsoxr: high quality, linear phase, one thread
// and no dither, so the same input always gives the same output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace pc {

class Resampler {
 public:
  static constexpr double HOST_RATE = 48'000.0;

  explicit Resampler(double output_rate = HOST_RATE);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Resamples `frames` interleaved stereo frames at `input_rate` Hz and appends the
  // frames ready so far to `out`. A different input rate from the previous push
  // first flushes the old stream, then starts a new one.
  void push(const std::int16_t* samples, std::size_t frames, double input_rate, std::vector<std::int16_t>& out);
  void push(const std::vector<std::int16_t>& samples, double input_rate, std::vector<std::int16_t>& out) {
    push(samples.data(), samples.size() / 2, input_rate, out);
  }
  // Ends the stream: appends what the filter still holds. The next push starts afresh.
  void flush(std::vector<std::int16_t>& out);
  // The output frames the filter holds back for what it was given so far: the
  // stream's output for an input runs this far behind it (linear phase, so the
  // output is the input's own time, only later). None once flushed.
  double held_frames() const;

  double output_rate() const { return output_rate_; }

 private:
  void start(double input_rate);
  std::size_t room_for(std::size_t input_frames) const;

  double output_rate_;
  double input_rate_ = 0.0;
  soxr* stream_ = nullptr;
  // One push's input, a buffer per channel (see start).
  std::vector<float> left_;
  std::vector<float> right_;
};

}  // namespace pc
