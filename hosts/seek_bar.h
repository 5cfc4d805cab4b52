// The seek bar the window shows while the viewer seeks (and on F2): the show as a
// row of segments, one a scene, with a marker at the position, and above it the
// scene and the time, "scene 3   1:23.4 / 2:37.1". Drawn as RGBA pixels, light on
// a translucent dark band, for the host to lay over the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine_time.h"

namespace pc {

struct SeekBarView {
  std::vector<machine_ns> scene_starts;  // the scenes' start times known so far, in order
  machine_ns length = 0;                 // the whole show
  machine_ns position = 0;
};

class SeekBar {
 public:
  static constexpr int WIDTH = 640;
  static constexpr int HEIGHT = 44;

  // WIDTH x HEIGHT RGBA (R, G, B, A in memory order).
  const std::vector<std::uint8_t>& draw(const SeekBarView& view);

 private:
  void fill(int x0, int y0, int x1, int y1, std::uint8_t grey, std::uint8_t alpha);
  void text(int x, int y, const char* line);

  std::vector<std::uint8_t> pixels_ = std::vector<std::uint8_t>(WIDTH * HEIGHT * 4);
};

}  // namespace pc
