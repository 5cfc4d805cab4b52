// Where a seek goes: the start point for a new run that joins where the viewer
// asked, from what the runs so far have shown of the show (where its scenes, song
// positions and song rows began). The window and the page share it.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/show_watch.h"
#include "app/start_point.h"
#include "hosts/seek_request.h"

namespace quib::app {

class ShowMap {
 public:
  // Learns from `watch`'s run; `changed` is called when a scene's start is learnt.
  void watch(ShowWatch& watch, std::function<void()> changed);
  // What a snapshot store knows (scene starts to within a frame).
  void add_scene_starts(const std::map<int, pc::machine_ns>& starts);

  std::vector<pc::machine_ns> scene_starts() const;
  // The start point `seek` asks for.
  StartPoint target(const pc::SeekRequest& seek) const;

 private:
  int position_at(pc::machine_ns t) const;  // -1: none seen began before t
  // A row step back from retrace `shown`: the last retrace before it that is a row's
  // first frame (the first at or after the row's start), as far as rows are known.
  StartPoint row_back_from(std::int64_t shown) const;

  std::map<int, pc::machine_ns> scene_starts_;
  std::map<int, pc::machine_ns> position_starts_;
  std::set<pc::machine_ns> row_starts_;
};

}  // namespace quib::app
