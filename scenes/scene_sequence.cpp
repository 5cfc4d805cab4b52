#include "program/show_events.h"
#include "scenes/scenes.h"

namespace quib {

void run_scenes(int first, bool resumed) {
  void (*const scenes[])() = {scene_1, scene_2, scene_3, scene_4, scene_5};
  for (int number = first; number <= 5; ++number) {
    // A resumed scene began in the run that was saved: it goes on at its next frame.
    if (!resumed || number != first) mark_scene_start(number);
    scenes[number - 1]();
  }
}

}  // namespace quib
