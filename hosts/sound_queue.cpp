#include "hosts/sound_queue.h"

#include <algorithm>
#include <cmath>

namespace pc {

void SoundQueue::push(const std::int16_t* samples, std::size_t frames) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < CHANNELS; ++c) {
      std::int16_t sample = samples[CHANNELS * f + c];
      if (rise_left_ > 0) sample = static_cast<std::int16_t>(sample * (FADE_FRAMES - rise_left_) / FADE_FRAMES);
      samples_.push_back(sample);
    }
    if (rise_left_ > 0) --rise_left_;
  }
  pushed_ += static_cast<std::int64_t>(frames);
}

std::int64_t SoundQueue::waiting_frames() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::int64_t>(samples_.size() / CHANNELS);
}

std::int64_t SoundQueue::unheard_frames(std::int64_t now_ns) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The device plays its buffer at its rate from the pull on: of the frames it took
  // then, those that time has not reached yet are still to be heard. Silence filled
  // the rest of a buffer the queue could not (running dry, held): what comes next
  // plays after it, so that silence is still ahead too.
  const double since = static_cast<double>(std::max<std::int64_t>(0, now_ns - last_pull_ns_)) * 1e-9;
  const auto played = std::min(last_pull_frames_, static_cast<std::int64_t>(std::floor(since * rate_)));
  const std::int64_t silence_ahead = last_pull_frames_ - std::max(played, last_pull_taken_);
  return pushed_ - (last_pull_from_ + std::min(played, last_pull_taken_)) + silence_ahead;
}

void SoundQueue::cut() {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto waiting = static_cast<std::int64_t>(samples_.size() / CHANNELS);
  const std::int64_t kept = std::min(waiting, FADE_FRAMES);
  samples_.resize(static_cast<std::size_t>(kept * CHANNELS));
  for (std::int64_t f = 0; f < kept; ++f)
    for (int c = 0; c < CHANNELS; ++c) {
      std::int16_t& sample = samples_[static_cast<std::size_t>(f * CHANNELS + c)];
      sample = static_cast<std::int16_t>(sample * (kept - f) / kept);
    }
  // What goes is as good as heard: the count of what was given drops with it.
  pushed_ -= waiting - kept;
  rise_left_ = FADE_FRAMES;
}

void SoundQueue::hold() {
  const std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
}

void SoundQueue::release() {
  const std::lock_guard<std::mutex> lock(mutex_);
  held_ = false;
}

bool SoundQueue::ran_dry() {
  const std::lock_guard<std::mutex> lock(mutex_);
  const bool was = dry_;
  dry_ = false;
  return was;
}

bool SoundQueue::take_frame(std::int16_t* out) {
  if (held_ && gain_ == 0) return false;  // silence in its place, nothing taken
  if (samples_.size() < CHANNELS) {
    if (!held_) dry_ = true;
    return false;
  }
  gain_ = held_ ? gain_ - 1 : std::min(gain_ + 1, FADE_FRAMES);
  for (int c = 0; c < CHANNELS; ++c) {
    out[c] = static_cast<std::int16_t>(samples_.front() * gain_ / FADE_FRAMES);
    samples_.pop_front();
  }
  return true;
}

void SoundQueue::pull(std::int16_t* out, std::size_t frames, std::int64_t now_ns) {
  const std::lock_guard<std::mutex> lock(mutex_);
  last_pull_from_ = taken_;
  std::size_t f = 0;
  // The sound first, then silence for what it cannot fill: the time since the pull
  // counts through the sound only (unheard_frames).
  while (f < frames && take_frame(out + CHANNELS * f)) ++f;
  std::fill(out + CHANNELS * f, out + CHANNELS * frames, std::int16_t{0});
  last_pull_taken_ = static_cast<std::int64_t>(f);
  last_pull_frames_ = static_cast<std::int64_t>(frames);
  taken_ += last_pull_taken_;
  last_pull_ns_ = now_ns;
}

}  // namespace pc
