/*
 * Polls and writes VGA ports directly; neither the upload nor the copy waits for retrace itself.
 */
#include "core/vga_output.h"

#include "core/frame_buffers.h"
#include "platform/platform.h"

namespace quib {

void wait_retrace_start() {
  while ((pc::in8(INPUT_STATUS) & STATUS_RETRACE) == 0) {
  }
}

void wait_next_retrace() {
  // Without this loop, a call made mid-retrace would return at once.
  while ((pc::in8(INPUT_STATUS) & STATUS_RETRACE) != 0) {
  }
  while ((pc::in8(INPUT_STATUS) & STATUS_RETRACE) == 0) {
  }
}

void upload_palette(const std::uint8_t* source) {
  // Set once: the DAC advances its index after every third data byte.
  pc::out8(DAC_WRITE_INDEX, 0);
  for (int i = 0; i < 768; ++i) pc::out8(DAC_DATA, source[i]);
}

void full_frame_copy(const std::uint8_t* source) { copy_frame(pc::video_memory(), source); }

}  // namespace quib
