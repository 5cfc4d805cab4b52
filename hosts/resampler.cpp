#include "hosts/resampler.h"

#include <soxr.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace pc {

namespace {
constexpr unsigned CHANNELS = 2;
constexpr std::size_t FLUSH_FRAMES = 1024;  // per call while the filter empties
}  // namespace

Resampler::Resampler(double output_rate) : output_rate_(output_rate) {}

Resampler::~Resampler() {
  if (stream_ != nullptr) soxr_delete(stream_);
}

void Resampler::start(double input_rate) {
  if (stream_ != nullptr) soxr_delete(stream_);
  stream_ = nullptr;
  // 20-bit precision is well beyond the 16-bit output. No dither: dither would add
  // noise that differs from one stream to the next.
  //
  // The input goes in as one float buffer per channel, holding the very values the
  // library would make of the 16-bit samples itself (each sample's own value), and
  // at the gain it would then apply: it scales 16-bit input to 16-bit output by 1
  // and float input to 16-bit output by 32,768, so 1 / 32,768 here makes that 1,
  // exactly. The filter and its numbers are the same; only the library's own
  // frame-by-frame sorting of the channels is replaced by a loop that vectorizes.
  soxr_io_spec_t io_spec = soxr_io_spec(SOXR_FLOAT32_S, SOXR_INT16_I);
  io_spec.flags |= SOXR_NO_DITHER;
  io_spec.scale = 1.0 / 32'768;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ | SOXR_LINEAR_PHASE, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  stream_ = soxr_create(input_rate, output_rate_, CHANNELS, &error, &io_spec, &quality, &runtime);
  if (error != nullptr || stream_ == nullptr) {
    throw std::runtime_error(std::string("cannot start the sound resampler: ") + soxr_strerror(error));
  }
  input_rate_ = input_rate;
}

std::size_t Resampler::room_for(std::size_t input_frames) const {
  return static_cast<std::size_t>(std::ceil(static_cast<double>(input_frames) * output_rate_ / input_rate_)) + 256;
}

void Resampler::push(const std::int16_t* samples, std::size_t frames, double input_rate,
                     std::vector<std::int16_t>& out) {
  if (stream_ == nullptr || input_rate != input_rate_) {
    if (stream_ != nullptr) flush(out);
    start(input_rate);
  }
  if (left_.size() < frames) {
    left_.resize(frames);
    right_.resize(frames);
  }
  for (std::size_t i = 0; i < frames; ++i) {
    left_[i] = samples[CHANNELS * i];
    right_[i] = samples[CHANNELS * i + 1];
  }
  std::size_t taken = 0;
  while (taken < frames) {
    const std::size_t room = room_for(frames - taken);
    const std::size_t at = out.size();
    out.resize(at + CHANNELS * room);
    const float* const channels[CHANNELS] = {left_.data() + taken, right_.data() + taken};
    std::size_t used = 0;
    std::size_t made = 0;
    soxr_process(stream_, channels, frames - taken, &used, out.data() + at, room, &made);
    out.resize(at + CHANNELS * made);
    if (used == 0 && made == 0) break;  // nothing more goes in until output is taken
    taken += used;
  }
}

double Resampler::held_frames() const { return stream_ == nullptr ? 0.0 : soxr_delay(stream_); }

void Resampler::flush(std::vector<std::int16_t>& out) {
  if (stream_ == nullptr) return;
  // The filter's tail goes through a buffer of its own and then only what it holds
  // is appended: room for it in `out` would outgrow what its owner reserved for
  // the whole stream and move all of it.
  std::int16_t tail[CHANNELS * FLUSH_FRAMES];
  for (;;) {
    std::size_t made = 0;
    soxr_process(stream_, nullptr, 0, nullptr, tail, FLUSH_FRAMES, &made);
    if (made == 0) break;
    out.insert(out.end(), tail, tail + CHANNELS * made);
  }
  soxr_delete(stream_);
  stream_ = nullptr;
}

}  // namespace pc
