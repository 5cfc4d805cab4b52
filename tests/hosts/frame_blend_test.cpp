// The blend of the frames an output frame saw, against its plain form: each value
// the mean of the frames' values weighted by their time on screen, rounded half up
// with 8 fraction bits kept.
#include "hosts/frame_blend.h"

#include <gtest/gtest.h>

#include <random>

#include "hosts/snapshot_rgb.h"

namespace pc {
namespace {

struct Shown {
  Snapshot snapshot;
  machine_ns duration;
};

std::vector<std::uint16_t> plain_blend(const std::vector<Shown>& frames) {
  std::vector<std::uint16_t> mean(64000 * 3);
  std::uint64_t total = 0;
  for (const Shown& f : frames) total += f.duration > 0 ? static_cast<std::uint64_t>(f.duration) : 0;
  for (std::size_t i = 0; i < mean.size(); ++i) {
    std::uint64_t sum = 0;
    for (const Shown& f : frames) {
      if (f.duration <= 0 || f.snapshot.text_mode) continue;
      const std::uint8_t pixel = f.snapshot.pixels[i / 3];
      sum += dac_to_8bit(f.snapshot.dac[pixel * 3u + i % 3]) * static_cast<std::uint64_t>(f.duration);
    }
    mean[i] = static_cast<std::uint16_t>(total == 0 ? 0 : (sum * 256 + total / 2) / total);
  }
  return mean;
}

// Random screens and palettes shown for given times, text mode (black whatever its
// bytes) and frames of no time among them; the blend starting again after each take.
TEST(FrameBlend, IsTheTimeWeightedMeanOfEachValue) {
  struct Part {
    bool text_mode;
    machine_ns duration;
  };
  const std::vector<std::vector<Part>> output_frames = {
      {{false, 16'683'350}},
      {{false, 5'000'000}, {false, 11'683'350}},
      {{false, 3'000'001}, {true, 7'000'000}, {false, 1}},
      {{false, 4'000'000}, {false, 0}, {false, -5}, {false, 9'999'999}},
      {},
      {{true, 16'683'350}},
  };
  std::mt19937 random(43);
  FrameBlend blend;
  for (std::size_t output = 0; output < output_frames.size(); ++output) {
    std::vector<Shown> frames;
    for (const Part& part : output_frames[output]) {
      Shown f{{}, part.duration};
      f.snapshot.text_mode = part.text_mode;
      for (auto& c : f.snapshot.dac) c = static_cast<std::uint8_t>(random() % 64);
      for (auto& p : f.snapshot.pixels) p = static_cast<std::uint8_t>(random());
      blend.add(f.snapshot, f.duration);
      frames.push_back(f);
    }
    EXPECT_EQ(blend.take(), plain_blend(frames)) << "output frame " << output;
  }
}

// 8-bit values from 8 fraction bits, rounded half up, at every value.
TEST(FrameBlend, EightBitValuesRoundHalfUp) {
  std::vector<std::uint16_t> all(65536);
  for (std::size_t v = 0; v < all.size(); ++v) all[v] = static_cast<std::uint16_t>(v);
  const std::vector<std::uint8_t> rgb = rgb_8bit(all);
  for (std::size_t v = 0; v < all.size(); ++v) ASSERT_EQ(rgb[v], static_cast<std::uint8_t>((v + 128) / 256)) << v;
}

}  // namespace
}  // namespace pc
