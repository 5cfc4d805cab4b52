#include "music/module_reader.h"

#include "music/music_data.h"

namespace quib {

// read_cursor is a 16-bit offset into the image's 64 KB segment. A module that
// claims more bytes than the image holds therefore wraps round to the image's start,
// as the offset would; the stream never reads outside the image (a deliberate guard:
// such a module only plays garbage).
void module_read(std::uint8_t* destination, std::uint16_t n) {
  std::uint16_t& cursor = music_data.read_cursor;
  for (std::uint16_t i = 0; i < n; ++i) {
    destination[i] = module_image[cursor];
    cursor = static_cast<std::uint16_t>(cursor + 1);
  }
}

void module_skip(std::uint16_t n) { music_data.read_cursor = static_cast<std::uint16_t>(music_data.read_cursor + n); }

void module_rewind() { music_data.read_cursor = MODULE_START; }

}  // namespace quib
