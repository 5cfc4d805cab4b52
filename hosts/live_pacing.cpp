/*
 * Turns wall time into machine time from two origins taken at the same moment, and tells how long
 * the machine has to wait. The first pace of a run sets the origins, and follow moves them. While
 * sound plays, its queue decides the wait instead of this clock.
 */
#include "hosts/live_pacing.h"

#include <algorithm>

namespace pc {

bool LivePacer::pace(machine_ns now, std::int64_t wall_ns) {
  if (!started_) {
    started_ = true;
    wall_origin_ = wall_ns;
    machine_origin_ = now;
    last_paced_ = now;
  }
  const bool caught_up = now - last_paced_ > CATCH_UP_SLACK;
  last_paced_ = now;
  if (caught_up) follow(now, wall_ns);
  return caught_up;
}

machine_ns LivePacer::wall_time(std::int64_t wall_ns) const {
  if (!started_) return 0;
  return machine_origin_ + ((wall_ns - wall_origin_) >> halvings_);
}

void LivePacer::set_slowness(int halvings, std::int64_t wall_ns) {
  // Rebased at the old rate first: otherwise 8 s already run would shrink to 4 s as halvings goes
  // from 0 to 1.
  if (started_) follow(wall_time(wall_ns), wall_ns);
  halvings_ = halvings;
}

void LivePacer::follow(machine_ns heard, std::int64_t wall_ns) {
  wall_origin_ = wall_ns;
  machine_origin_ = heard;
}

void LivePacer::begin_again() {
  started_ = false;
  last_paced_ = 0;
}

void LivePacer::ran_dry() { queue_ms_ = std::min(queue_ms_ + SOUND_QUEUE_STEP_MS, SOUND_QUEUE_LONGEST_MS); }

bool LivePacer::queue_full(double ahead, double rate) {
  if (ahead < static_cast<double>(queue_frames(rate))) return false;
  if (sound_ != Sound::filling) return true;
  sound_ = Sound::playing;
  return true;
}

double LivePacer::wait_ns(machine_ns now, std::int64_t wall_ns, double ahead, double rate) const {
  switch (sound_) {
    // At 48,000 frames a second, 480 frames beyond the queue's length make a wait of 10 ms.
    case Sound::playing: return (ahead - static_cast<double>(queue_frames(rate))) * 1e9 / rate;
    case Sound::filling: return 0;
    case Sound::none:
    case Sound::resting: break;
  }
  return static_cast<double>(now - wall_time(wall_ns));
}

}  // namespace pc
