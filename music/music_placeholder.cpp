// Placeholder player until the real one lands: no card, no timer.
#include <cstring>

#include "assets/assets.h"
#include "music/music.h"

namespace quib {

std::uint8_t sync_byte = 0;
std::uint16_t song_row = 64;
std::uint16_t song_order = 0;
std::uint32_t frame_ticks = 0;
std::uint8_t* module_segment = nullptr;

namespace {
std::uint8_t module_image[65536];
}

void music_init() {}
void music_rewind() { song_row = 64; song_order = 0; }
void music_load() {}
// music_stop and music_free leave module_segment set; here only music_reset_data takes it back to
// null.
void music_start() { sync_byte = 0; frame_ticks = 0; module_segment = module_image; }
void music_stop() {}
void music_free() {}
void music_reset_data() {
  std::memset(module_image, 0, 367);
  // MODULE_BYTES may be at most 65,168: 367 + 65,168 = 65,535, so the copy ends just before the
  // last byte, which is zeroed next.
  std::memcpy(module_image + 367, assets::module_file, assets::MODULE_BYTES);
  module_image[65535] = 0;
  sync_byte = 0; song_row = 64; song_order = 0; frame_ticks = 0; module_segment = nullptr;
}

}  // namespace quib
