// The tracker view's state for one frame: what the show lets its watchers see
// (program/show_events.h), the card's voices read by the host (a level a channel
// and which are heard), and the frame's retrace and machine time. Called at the
// frame's snapshot, on the program's thread, where the view and the chip agree
// with the picture.
#pragma once

#include "hosts/tracker_view.h"
#include "pc/machine.h"

namespace quib::app {

pc::TrackerViewState tracker_view_state(pc::Machine& machine, const pc::Snapshot& snapshot);

}  // namespace quib::app
