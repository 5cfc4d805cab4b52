// The live window's sound: the card's sound through the line out and the resampler
// into the queue that the sound device's thread takes from (sound_queue.h). The
// device starts once the queue is full, its length kept by the pacer
// (live_pacing.h); after a seek the device plays on while the queue fills again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/line_out.h"
#include "hosts/live_pacing.h"
#include "hosts/sound_grid.h"
#include "hosts/sound_queue.h"
#include "pc/machine_time.h"

namespace pc {

class Machine;

class LiveSound {
 public:
  // The device's frames a second: the offline host's grid.
  static constexpr double RATE = Resampler::HOST_RATE;

  LiveSound(double volume_db, LivePacer& pacer);
  ~LiveSound();
  LiveSound(const LiveSound&) = delete;
  LiveSound& operator=(const LiveSound&) = delete;

  // Opens the sound device; false, with a line on standard error, when there is none.
  bool open();
  bool on() const { return device_ != 0; }

  // The card's sound up to the machine's time into the chain; not `heard`, it is
  // dropped (the time it takes is skipped all the same).
  void queue(Machine& machine, bool heard);
  // After the program has ended: the resampler's last sound, and the device started
  // for a show shorter than the queue.
  void flush();
  // The machine time the listener hears at wall time `wall_ns`; nothing without a
  // device or before this run's first sound.
  std::optional<machine_ns> heard(std::int64_t wall_ns) const;
  // Handed to the device, not yet taken by it.
  std::int64_t queued_frames() const { return queue_.waiting_frames(); }
  // After a seek, until the queue is full again.
  bool refilling() const { return refilling_; }

  // A seek: what is queued fades out.
  void cut();
  // A pause: the sound fades out, and back in at `release`.
  void hold() { queue_.hold(); }
  void release() { queue_.release(); }
  // The new run's sound follows on from the cut.
  void begin_again();
  // Slow motion: the sound is off (what is queued fades out, the card's sound is
  // dropped) and the real-time clock paces the show, until `unmute`, which gives the
  // pacing back to the sound for the next run, joined where the viewer is.
  void mute();
  void unmute();

 private:
  void start_when_queued();
  void start();

  LivePacer& pacer_;
  std::uint32_t device_ = 0;
  SoundQueue queue_{RATE};                  // the device's callback takes from it
  std::int64_t device_latency_frames_ = 0;  // from its taking a buffer to its playing it
  GridResampler resampler_;
  LineOut line_out_;
  std::vector<std::int16_t> chip_sound_, device_sound_;
  bool given_ = false;          // this run's sound has gone into the chain
  machine_ns given_until_ = 0;  // the machine time it reaches
  bool refilling_ = false;
  bool muted_ = false;
  LivePacer::Sound unmuted_sound_ = LivePacer::Sound::none;  // the pacer's sound before the mute
};

}  // namespace pc
