// The off-screen frames and the texture. Every buffer holds a 320 x 200 frame at
// offset 0 (pixel (x, y) at y * 320 + x); offsets into a 64 KB buffer wrap at 65536.
#pragma once

#include <cstdint>

namespace quib {

inline constexpr int FRAME_WIDTH = 320;
inline constexpr int FRAME_HEIGHT = 200;
inline constexpr int FRAME_BYTES = FRAME_WIDTH * FRAME_HEIGHT;
inline constexpr int BUFFER_BYTES = 65536;

extern std::uint8_t back_buffer[BUFFER_BYTES];  // the frame being composed
extern std::uint8_t work_buffer[BUFFER_BYTES];  // the second frame
extern std::uint8_t picture[FRAME_BYTES];       // the embedded picture; its zoomed view after start-up

// 128 rows of 256 bytes; columns 0..127 of each row are the texels.
inline constexpr int TEXTURE_ROWS = 128;
inline constexpr int TEXTURE_STRIDE = 256;
extern std::uint8_t texture[TEXTURE_ROWS * TEXTURE_STRIDE];

// Copies `rows` rows of 320 bytes.
void copy_rows(std::uint8_t* to, const std::uint8_t* from, int rows);
// A whole 320 x 200 frame.
inline void copy_frame(std::uint8_t* to, const std::uint8_t* from) { copy_rows(to, from, FRAME_HEIGHT); }

// Puts the buffers back to their state at program start (the picture included).
void reset_frame_buffers();

// Texture rows 0..127, columns 0..127 from the picture at (first_row, first_column).
void cut_texture(int first_row, int first_column);

}  // namespace quib
