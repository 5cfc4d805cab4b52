#include "program/show_events.h"
#include "scenes/scenes.h"

namespace quib {

void run_scenes() {
  void (*const scenes[])() = {scene_1, scene_2, scene_3, scene_4, scene_5};
  int number = 1;
  for (auto scene : scenes) {
    mark_scene_start(number++);
    scene();
  }
}

}  // namespace quib
