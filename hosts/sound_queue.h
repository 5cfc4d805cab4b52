// The sound on its way to the device. The live host puts the device's frames in
// (interleaved stereo int16); the device's own thread takes them out as it plays
// (SDL's audio callback calls `pull`), and notes when, so that the host can tell
// to a fraction of a buffer how much of what it gave is not heard yet.
//
// The cuts a viewer makes are faded here, over FADE_FRAMES (5 ms at 48 kHz), so
// that none of them clicks: a seek fades out what would play next and drops the
// rest, and the new run's first frames rise from silence; a pause fades out and
// then plays silence, keeping its place, and the resume fades back in from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace pc {

class SoundQueue {
 public:
  static constexpr int CHANNELS = 2;
  static constexpr std::int64_t FADE_FRAMES = 240;

  explicit SoundQueue(double rate) : rate_(rate) {}

  // ---- The host's side.
  void push(const std::int16_t* samples, std::size_t frames);
  // Given, not yet taken by the device.
  std::int64_t waiting_frames() const;
  // Given, not yet heard at `now_ns`: what waits, and what the device has still to
  // play of the buffer it took last (it plays a buffer from the moment it takes it),
  // counting the silence it put in that buffer for want of sound as still ahead.
  std::int64_t unheard_frames(std::int64_t now_ns) const;
  // A seek: what would play next fades to silence, the rest goes; the frames pushed
  // after it rise from silence.
  void cut();
  // A pause: the sound fades out and silence plays in its place, nothing taken,
  // until `release`, from which it fades back in.
  void hold();
  void release();
  // Whether the device found the queue empty while playing (not held) since last asked.
  bool ran_dry();

  // ---- The device's side, on its own thread: `frames` frames to play, from `now_ns`.
  void pull(std::int16_t* out, std::size_t frames, std::int64_t now_ns);

 private:
  // A frame from the front, at the gain the cuts give it; false when none is there.
  bool take_frame(std::int16_t* out);

  const double rate_;
  mutable std::mutex mutex_;
  std::deque<std::int16_t> samples_;
  std::int64_t pushed_ = 0;          // frames ever pushed
  std::int64_t taken_ = 0;           // frames ever taken by the device
  std::int64_t rise_left_ = 0;       // frames still to push rising from silence (after a cut)
  bool held_ = false;                // paused
  std::int64_t gain_ = FADE_FRAMES;  // out of FADE_FRAMES: falls while held, rises after
  bool dry_ = false;
  // The device's last pull: the frames it took from the queue, from which count on,
  // its buffer's length, and when.
  std::int64_t last_pull_from_ = 0;
  std::int64_t last_pull_frames_ = 0;  // its buffer: what it took, then silence
  std::int64_t last_pull_taken_ = 0;
  std::int64_t last_pull_ns_ = 0;
};

}  // namespace pc
