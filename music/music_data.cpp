/*
 * Defines the player's shared state and restores it for another run; module_image holds no module
 * until music_reset_data copies it in.
 */
#include "music/music_data.h"

#include <cstring>

#include "assets/assets.h"
#include "music/music.h"

namespace quib {

std::uint8_t sync_byte = 0;
std::uint16_t song_row = 64;
std::uint16_t song_order = 0;
std::uint32_t frame_ticks = 0;
std::uint8_t* module_segment = nullptr;

MusicData music_data;
std::uint8_t module_image[MODULE_IMAGE_BYTES];

// Leaves exactly 65,168 bytes for the module: 65,536 - 367 - 1.
static_assert(MODULE_START + assets::MODULE_BYTES + 1 == MODULE_IMAGE_BYTES,
              "the module and its unused last byte fill the image after the 367 zero bytes");

void music_reset_data() {
  // Overwrites pattern_block without freeing it, so its memory must be released first.
  music_data = MusicData{};
  std::memset(module_image, 0, MODULE_START);
  std::memcpy(module_image + MODULE_START, assets::module_file, assets::MODULE_BYTES);
  module_image[MODULE_IMAGE_BYTES - 1] = 0;
  sync_byte = 0;
  // One past a pattern's last row, 63.
  song_row = 64;
  song_order = 0;
  frame_ticks = 0;
  module_segment = nullptr;
}

}  // namespace quib
