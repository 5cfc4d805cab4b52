#include "music/dos_blocks.h"

#include "core/main_data.h"
#include "platform/platform.h"

namespace quib {

std::uint8_t* player_allocate(std::uint16_t paragraphs) {
  std::uint8_t* block = pc::dos_allocate(paragraphs);
  if (block != nullptr) return block;
  // Still before music_start, so the timer is DOS's own; only the keyboard needs
  // giving back. The screen is in text mode yet.
  pc::set_vector(KEYBOARD_VECTOR, saved_keyboard_vector);
  pc::dos_print("out of conventional memory.\r\n$");
  pc::dos_terminate(0);
}

void player_free(std::uint8_t* block) { pc::dos_free(block); }

}  // namespace quib
