// What watches a run: the program marks each scene start through one hook, and the
// machine calls one function after every timer interrupt and one at every retrace. Several watchers (the
// timeline, the start point) share both through here.
#pragma once

#include <functional>
#include <vector>

#include "pc/machine.h"

namespace quib::app {

class ShowWatch {
 public:
  explicit ShowWatch(pc::Machine& machine);
  ~ShowWatch();
  ShowWatch(const ShowWatch&) = delete;
  ShowWatch& operator=(const ShowWatch&) = delete;

  // Called with the scene's number as it begins.
  void on_scene(std::function<void(int)> watcher) { scene_watchers_.push_back(std::move(watcher)); }
  // Called at the end of every timer interrupt (the player has run by then).
  void on_timer_interrupt(std::function<void()> watcher) { interrupt_watchers_.push_back(std::move(watcher)); }
  // Called at the start of every retrace, with its number (its snapshot taken).
  void on_retrace(std::function<void(std::int64_t)> watcher) { retrace_watchers_.push_back(std::move(watcher)); }
  // Called between two frames of a scene (where snapshots are taken), with its number.
  void on_frame_boundary(std::function<void(int)> watcher) { boundary_watchers_.push_back(std::move(watcher)); }

  pc::Machine& machine() { return machine_; }

 private:
  static void scene_started(int scene);
  static void frame_boundary(int scene);

  pc::Machine& machine_;
  std::vector<std::function<void(int)>> scene_watchers_;
  std::vector<std::function<void()>> interrupt_watchers_;
  std::vector<std::function<void(int)>> boundary_watchers_;
  std::vector<std::function<void(std::int64_t)>> retrace_watchers_;
};

}  // namespace quib::app
