/*
 * Turns frame steps into seek requests, and keeps slow motion as a count of halvings held between
 * 0 and MOST_HALVINGS.
 */
#include "hosts/study_controls.h"

namespace pc {

SeekRequest step_seek(FrameStep step, std::int64_t shown, machine_ns shown_time) {
  using Kind = SeekRequest::Kind;
  switch (step) {
    case FrameStep::back: return {Kind::retrace, shown - 1, shown_time};
    case FrameStep::forward: return {Kind::retrace, shown + 1, shown_time};
    // A row seek carries a direction, -1 or 1, where a retrace seek carries the absolute retrace
    // number.
    case FrameStep::row_back: return {Kind::row, -1, shown_time};
    case FrameStep::row_forward: return {Kind::row, 1, shown_time};
  }
  // Only a value outside the enumerators gets here.
  return rejoin_seek(shown, shown_time);
}

bool SlowMotion::slower() {
  if (halvings_ == MOST_HALVINGS) return false;
  ++halvings_;
  return true;
}

bool SlowMotion::faster() {
  if (halvings_ == 0) return false;
  --halvings_;
  return true;
}

std::string slow_motion_notice(int halvings) {
  if (halvings == 0) return "full speed";
  return "slow motion 1/" + std::to_string(1 << halvings) + ": sound off";
}

}  // namespace pc
