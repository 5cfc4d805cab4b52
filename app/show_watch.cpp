/*
 * Passes the program's two global hooks and the machine's two callbacks on to lists of watchers,
 * called in the order they were added.
 */
#include "app/show_watch.h"

#include "program/show_events.h"

namespace quib::app {

namespace {
// The program's scene hook is a plain function: it reaches the watch of this run here.
ShowWatch* active_watch = nullptr;
}  // namespace

ShowWatch::ShowWatch(pc::Machine& machine) : machine_(machine) {
  active_watch = this;
  set_scene_observer(&ShowWatch::scene_started);
  set_frame_boundary_observer(&ShowWatch::frame_boundary);
  machine_.after_timer_interrupt = [this] {
    // A watcher must not add to this list from here: growing the vector would invalidate the loop.
    for (auto& watcher : interrupt_watchers_) watcher();
  };
  machine_.after_retrace_start = [this](std::int64_t retrace) {
    for (auto& watcher : retrace_watchers_) watcher(retrace);
  };
}

ShowWatch::~ShowWatch() {
  // The callbacks hold `this`, so they go first; the machine must outlive the watch.
  machine_.after_timer_interrupt = nullptr;
  machine_.after_retrace_start = nullptr;
  // A newer watch may hold the hooks by now, and clearing them would silence it.
  if (active_watch == this) {
    active_watch = nullptr;
    set_scene_observer(nullptr);
    set_frame_boundary_observer(nullptr);
  }
}

void ShowWatch::scene_started(int scene) {
  if (active_watch == nullptr) return;
  for (auto& watcher : active_watch->scene_watchers_) watcher(scene);
}

void ShowWatch::frame_boundary(int scene) {
  if (active_watch == nullptr) return;
  for (auto& watcher : active_watch->boundary_watchers_) watcher(scene);
}

}  // namespace quib::app
