/*
 * Accumulates each pixel's colour times its nanoseconds on screen; taking the mean divides by the
 * total time and empties the sums for the next output frame.
 */
#include "hosts/frame_blend.h"

#include <algorithm>

#include "hosts/snapshot_rgb.h"
#include "pc/vga.h"

namespace pc {

namespace {
constexpr std::size_t RGB_VALUES = static_cast<std::size_t>(SCREEN_BYTES) * 3;
}

FrameBlend::FrameBlend() : sums_(RGB_VALUES, 0), mean_(RGB_VALUES, 0) {}

void FrameBlend::add(const Snapshot& snapshot, machine_ns duration) {
  if (duration <= 0) return;
  const auto d = static_cast<std::uint64_t>(duration);
  total_ += d;
  const RgbPalette palette = snapshot_palette(snapshot);
  // Weighting the 256 palette entries once leaves only three additions per pixel.
  std::uint64_t weighted[256][3];
  for (std::size_t i = 0; i < palette.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) weighted[i][k] = palette[i][k] * d;
  std::uint64_t* sum = sums_.data();
  for (const std::uint8_t pixel : snapshot.pixels) {
    sum[0] += weighted[pixel][0];
    sum[1] += weighted[pixel][1];
    sum[2] += weighted[pixel][2];
    sum += 3;
  }
}

// The result refers to a member buffer, which the next call overwrites.
const std::vector<std::uint16_t>& FrameBlend::take() {
  // 255 x 256 x a second of nanoseconds stays far inside 64 bits.
  const std::uint64_t total = std::max<std::uint64_t>(total_, 1);
  // A value of 255 shown for 1 of 2 ns gives (65280 + 1) / 2 = 32640, that is 127.5.
  for (std::size_t i = 0; i < RGB_VALUES; ++i)
    mean_[i] = static_cast<std::uint16_t>((sums_[i] * 256 + total / 2) / total);
  clear();
  return mean_;
}

void FrameBlend::clear() {
  std::fill(sums_.begin(), sums_.end(), 0);
  total_ = 0;
}

// The mean's largest value, 65280, gives 255, so the narrowing cast loses nothing; 32640 gives
// 128.
std::vector<std::uint8_t> rgb_8bit(const std::vector<std::uint16_t>& rgb_8_8) {
  std::vector<std::uint8_t> rgb(rgb_8_8.size());
  std::transform(rgb_8_8.begin(), rgb_8_8.end(), rgb.begin(),
                 [](std::uint16_t v) { return static_cast<std::uint8_t>((v + 128u) >> 8); });
  return rgb;
}

}  // namespace pc
