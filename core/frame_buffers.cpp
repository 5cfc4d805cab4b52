/*
 * Keeps the frames and texture in global arrays; a reset must precede a texture cut, since it
 * restores the picture and clears the texture.
 */
#include "core/frame_buffers.h"

#include <cstring>

#include "assets/assets.h"

namespace quib {

std::uint8_t back_buffer[BUFFER_BYTES];
std::uint8_t work_buffer[BUFFER_BYTES];
std::uint8_t picture[FRAME_BYTES];
std::uint8_t texture[TEXTURE_ROWS * TEXTURE_STRIDE];

void reset_frame_buffers() {
  std::memset(back_buffer, 0, sizeof back_buffer);
  std::memset(work_buffer, 0, sizeof work_buffer);
  std::memcpy(picture, assets::picture, sizeof picture);
  std::memset(texture, 0, sizeof texture);  // columns 128..255 are never written: zero
}

// The 128 x 128 source square must fit inside the picture: first_row 0..72, first_column 0..192;
// (36, 96) cuts the exact centre.
void cut_texture(int first_row, int first_column) {
  for (int r = 0; r < TEXTURE_ROWS; ++r)
    std::memcpy(texture + r * TEXTURE_STRIDE, picture + (first_row + r) * FRAME_WIDTH + first_column, 128);
}

void copy_rows(std::uint8_t* to, const std::uint8_t* from, int rows) {
  // The two ranges must not overlap, as memcpy requires.
  std::memcpy(to, from, static_cast<std::size_t>(rows) * FRAME_WIDTH);
}

}  // namespace quib
