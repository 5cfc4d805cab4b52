/*
 * Blends an image into a picture in place, walking the clipped rectangle in picture pixels and
 * looking each one up in the image by integer division. RGB takes one pass over a single plane and
 * returns. YUV takes a full-size pass for luma, then a half-size pass for both chroma planes, with
 * each colour converted just before it is mixed.
 */
#include "hosts/overlay_burn.h"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

// BT.709 in limited range: Y = 16 + 219 Y', Cb and Cr = 128 + 224 P, with
// Y' = 0.2126 R + 0.7152 G + 0.0722 B, Pb = (B - Y') / 1.8556, Pr = (R - Y') / 1.5748.
struct Yuv {
  int y, u, v;
};
Yuv to_yuv(const std::uint8_t* rgb) {
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  // The weights add up to 1, so luma stays within 0 to 255: white gives y = 16 + 219 = 235 and u =
  // v = 128.
  const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {static_cast<int>(std::lround(16 + luma * 219 / 255)),
          static_cast<int>(std::lround(128 + (b - luma) / 1.8556 * 224 / 255)),
          static_cast<int>(std::lround(128 + (r - luma) / 1.5748 * 224 / 255))};
}

// Adding 127 rounds to the nearest level, and alpha 0 or 255 gives back exactly `under` or `over`.
// Over 235, under 16, alpha 128: (30080 + 2032 + 127) / 255 = 126.
std::uint8_t mixed(std::uint8_t under, int over, int alpha) {
  return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

}  // namespace

void burn_overlay(OverlayImage image, int scale, int x, int y, std::uint8_t* const planes[], const int strides[],
                  int picture_width, int picture_height, bool yuv420) {
  const int right = std::min(picture_width, x + image.width * scale);
  const int bottom = std::min(picture_height, y + image.height * scale);
  // Holds only for px >= x and py >= y, since division truncates towards zero. At scale 2 and x =
  // 10, px 13 reads image column 1.
  auto source = [&](int px, int py) { return image.rgba + 4 * ((py - y) / scale * image.width + (px - x) / scale); };
  if (!yuv420) {
    for (int py = std::max(0, y); py < bottom; ++py) {
      std::uint8_t* row = planes[0] + static_cast<std::ptrdiff_t>(py) * strides[0];
      for (int px = std::max(0, x); px < right; ++px) {
        const std::uint8_t* s = source(px, py);
        for (int k = 0; k < 3; ++k) row[3 * px + k] = mixed(row[3 * px + k], s[k], s[3]);
      }
    }
    return;
  }
  for (int py = std::max(0, y); py < bottom; ++py) {
    std::uint8_t* row = planes[0] + static_cast<std::ptrdiff_t>(py) * strides[0];
    for (int px = std::max(0, x); px < right; ++px) {
      const std::uint8_t* s = source(px, py);
      row[px] = mixed(row[px], to_yuv(s).y, s[3]);
    }
  }
  // Chroma a 2 x 2 block: the image pixel at the block's top left stands for it.
  for (int py = std::max(0, y) & ~1; py < bottom; py += 2) {
    std::uint8_t* u = planes[1] + static_cast<std::ptrdiff_t>(py / 2) * strides[1];
    std::uint8_t* v = planes[2] + static_cast<std::ptrdiff_t>(py / 2) * strides[2];
    for (int px = std::max(0, x) & ~1; px < right; px += 2) {
      // Rounding down to even can start a block one pixel before the image (x = 5 gives px = 4),
      // so the lookup is held at the image's own edge.
      const std::uint8_t* s = source(std::max(px, x), std::max(py, y));
      const Yuv c = to_yuv(s);
      u[px / 2] = mixed(u[px / 2], c.u, s[3]);
      v[px / 2] = mixed(v[px / 2], c.v, s[3]);
    }
  }
}

}  // namespace pc
