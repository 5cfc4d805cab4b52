// Placeholder until scene 1 lands: the frame loop alone, showing back_buffer under
// the start-up palette, ending on cue 4.
#include "core/frame_buffers.h"
#include "core/timeline.h"
#include "core/vga_output.h"
#include "music/music.h"
#include "scenes/scenes.h"

namespace quib {

void scene_1() {
  for (;;) {
    key_poll();
    wait_retrace_start();
    full_frame_copy(back_buffer);
    read_elapsed_steps();
    if (sync_byte == 4) return;
  }
}

}  // namespace quib
