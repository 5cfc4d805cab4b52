// The mode-13h screen at any picture size, sharp: as if every pixel were first
// blown up into a block of many whole pixels (nearest neighbour) and the result then
// scaled smoothly to the picture size. In the limit that is an area average: each
// picture pixel takes the colours of the screen pixels it covers, in proportion to
// how much of it each covers. Edges stay crisp (at most one blended pixel between
// two screen pixels), and no column or row comes out wider than its neighbours, as
// it would with nearest neighbour alone at a ratio that is not a whole number
// (960 / 200 = 4.8).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host.h"

namespace pc {

// 1280 x 960: the 320 x 200 screen as a 4:3 picture, 4 x 4.8 picture pixels a pixel.
inline constexpr int SHARP_DEFAULT_WIDTH = 1280;
inline constexpr int SHARP_DEFAULT_HEIGHT = 960;

class SharpScaler {
 public:
  // Packed RGB24, or YUV 4:2:0 (BT.709, limited range; even sizes) for video.
  enum class Format { rgb24, yuv420 };
  SharpScaler(int width, int height, Format format = Format::rgb24);

  // Draws the snapshot into the picture's planes. Text mode shows black.
  void scale(const Snapshot& snapshot, std::uint8_t* const planes[], const int strides[]);
  // Likewise a 320 x 200 RGB screen with 8 fraction bits (a blend of frames).
  void scale(const std::vector<std::uint16_t>& rgb_8_8, std::uint8_t* const planes[], const int strides[]);
  // The picture as one packed RGB24 buffer, whatever the scaler's format.
  const std::vector<std::uint8_t>& rgb(const Snapshot& snapshot);

  int width() const { return width_; }
  int height() const { return height_; }
  Format format() const { return format_; }

  // One picture pixel's share of the screen along one axis: the screen pixels it
  // covers and their weights, in 1/256 of the pixel, summing to 256.
  struct Tap {
    int source;
    std::uint32_t weight;
  };
  static constexpr std::uint32_t WHOLE = 256;
  static std::vector<std::vector<Tap>> area_taps(int picture_size, int screen_size);

 private:
  using Taps = std::vector<std::vector<Tap>>;
  // Area-scales a screen of `channels` interleaved values (8 fraction bits) to the
  // size the taps give, into 8-bit rows `stride` bytes apart.
  void resample(const std::uint16_t* screen, int channels, const Taps& columns, const Taps& rows, std::uint8_t* out,
                std::ptrdiff_t stride);
  // The snapshot as RGB24 into rows `stride` bytes apart.
  void draw_rgb(const Snapshot& snapshot, std::uint8_t* out, std::ptrdiff_t stride);

  int width_, height_;
  Format format_;
  Taps columns_, rows_;                   // the picture's
  Taps half_columns_, half_rows_;         // the chroma planes' of 4:2:0
  std::vector<std::uint16_t> screen_;     // the snapshot in the picture's colour values
  std::vector<std::uint16_t> wide_rows_;  // the screen's rows at picture width
  std::vector<std::uint32_t> sums_;       // one picture row being summed
  std::vector<std::uint8_t> rgb_;         // the picture, RGB24, for rgb() alone
};

}  // namespace pc
