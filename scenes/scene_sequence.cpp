#include "core/frame_buffers.h"
#include "core/timeline.h"
#include "core/vga_output.h"
#include "scenes/scenes.h"

namespace quib {

void run_scenes() {
  // Until the scenes exist: the frame loop alone, showing back_buffer under the
  // start-up palette, until Esc.
  mark_scene_start(1);
  for (;;) {
    key_poll();
    wait_retrace_start();
    full_frame_copy(back_buffer);
    read_elapsed_steps();
  }
}

}  // namespace quib
