#include "hosts/shown_frames.h"

#include <algorithm>

#include "hosts/live_pacing.h"
#include "hosts/snapshot_rgb.h"

namespace pc {

bool ShownFrames::take_due(machine_ns heard) {
  bool due = false;
  while (pending_.next_due(heard)) {
    count_shown_until(pending_.next_time());
    pending_.take(shown_);
    due = true;
  }
  return due;
}

const std::vector<std::uint8_t>& ShownFrames::make_picture(machine_ns heard) {
  any_shown_ = true;
  if (blending_) {
    count_shown_until(heard);
    picture_ = rgb_8bit(blend_.take());
  } else {
    picture_ = snapshot_rgb(shown_);
  }
  return picture_;
}

const std::vector<std::uint8_t>& ShownFrames::make_still_picture() {
  any_shown_ = true;
  blend_.clear();  // what was heard before the still is not mixed into what follows it
  picture_ = snapshot_rgb(shown_);
  return picture_;
}

void ShownFrames::count_shown_until(machine_ns t) {
  if (!blending_) return;
  // After a pause or a catch-up, only the last stretch: what the display last showed
  // is long gone.
  const machine_ns from = std::max({blended_to_, shown_.time, t - LONGEST_UNSHOWN_NS});
  blend_.add(shown_, t - from);
  blended_to_ = std::max(blended_to_, t);
}

std::int64_t ShownFrames::until_next_due(machine_ns seen) const {
  if (pending_.empty()) return NS_PER_SECOND;
  return std::max<machine_ns>(0, pending_.next_time() - seen);
}

void ShownFrames::begin_again(PendingFrames::Landing landing) {
  pending_.begin_again(landing);
  blend_.clear();
  blended_to_ = 0;
}

}  // namespace pc
