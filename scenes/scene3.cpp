// Placeholder until scene 3 lands: the frame loop alone, with the scene's end condition.
#include "core/frame_buffers.h"
#include "core/timeline.h"
#include "core/vga_output.h"
#include "music/music.h"
#include "scenes/scenes.h"

namespace quib {

void scene_3() {
  for (;;) {
    wait_next_retrace();
    full_frame_copy(back_buffer);
    read_elapsed_steps();
    if (song_order == 30) return;
  }
}

}  // namespace quib
