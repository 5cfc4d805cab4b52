// An RGBA image burnt into a video picture: each image pixel a block of `scale` x
// `scale` picture pixels, mixed with what is under it by its alpha. The picture is
// packed RGB24, or YUV 4:2:0 (BT.709, limited range) as the recorder encodes it;
// whatever falls outside the picture is cut off.
#pragma once

#include <cstdint>

namespace pc {

struct OverlayImage {
  const std::uint8_t* rgba = nullptr;
  int width = 0, height = 0;
};

void burn_overlay(OverlayImage image, int scale, int x, int y, std::uint8_t* const planes[], const int strides[],
                  int picture_width, int picture_height, bool yuv420);

}  // namespace pc
