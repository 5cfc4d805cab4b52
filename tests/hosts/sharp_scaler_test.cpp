// The sharp scaler: an area average of the screen blown up into whole blocks.
#include "hosts/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "hosts/frame_blend.h"
#include "hosts/snapshot_rgb.h"

namespace pc {
namespace {

struct TapCase {
  int picture, screen;
};

class AreaTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(AreaTaps, ShareEachScreenPixelOutInProportionToItsWidth) {
  const auto [picture, screen] = GetParam();
  const auto taps = SharpScaler::area_taps(picture, screen);
  ASSERT_EQ(static_cast<int>(taps.size()), picture);
  std::vector<double> coverage(static_cast<std::size_t>(screen), 0.0);
  int previous_last = 0;
  for (const auto& list : taps) {
    ASSERT_FALSE(list.empty());
    std::uint32_t sum = 0;
    for (std::size_t t = 0; t < list.size(); ++t) {
      sum += list[t].weight;
      coverage[static_cast<std::size_t>(list[t].source)] += list[t].weight / 256.0;
      if (t > 0) {
        EXPECT_EQ(list[t].source, list[t - 1].source + 1);  // neighbours only
      }
    }
    EXPECT_EQ(sum, SharpScaler::WHOLE);
    EXPECT_GE(list.front().source, previous_last);
    previous_last = list.back().source;
  }
  // Each screen pixel is worth picture / screen picture pixels, give or take rounding.
  for (double c : coverage) EXPECT_NEAR(c, static_cast<double>(picture) / screen, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AreaTaps,
                         ::testing::Values(TapCase{1280, 320}, TapCase{960, 200}, TapCase{200, 200}, TapCase{1080, 200},
                                           TapCase{100, 320}, TapCase{480, 200}));

Snapshot lines_on_black() {
  // A white column at x = 100 and a white row at y = 50 on black.
  Snapshot s;
  s.text_mode = false;
  s.dac[3] = s.dac[4] = s.dac[5] = 63;
  for (int y = 0; y < 200; ++y) s.pixels[static_cast<std::size_t>(y * 320 + 100)] = 1;
  for (int x = 0; x < 320; ++x) s.pixels[static_cast<std::size_t>(50 * 320 + x)] = 1;
  return s;
}

TEST(SharpScaler, EdgesStayCrispWithAtMostOneBlendedPixel) {
  SharpScaler scaler(1280, 960);
  const auto& rgb = scaler.rgb(lines_on_black());
  auto red = [&](int x, int y) { return rgb[static_cast<std::size_t>((y * 1280 + x) * 3)]; };
  // 4 picture columns a pixel: the column is exactly x = 400..403, with no blending.
  for (int y : {0, 500, 959}) {
    EXPECT_EQ(red(399, y), 0);
    for (int x = 400; x < 404; ++x) EXPECT_EQ(red(x, y), 255);
    EXPECT_EQ(red(404, y), 0);
  }
  // 4.8 picture rows a pixel: row 50 covers rows 240 to 244.8, so 240..243 are
  // white, 244 is 80 % white, 245 black.
  EXPECT_EQ(red(10, 239), 0);
  for (int y = 240; y < 244; ++y) EXPECT_EQ(red(10, y), 255);
  EXPECT_EQ(red(10, 244), 204);
  EXPECT_EQ(red(10, 245), 0);
}

TEST(SharpScaler, VideoPlanesAreTheBt709OfTheRgbPicture) {
  Snapshot s;
  s.text_mode = false;
  for (std::size_t i = 0; i < s.dac.size(); ++i) s.dac[i] = static_cast<std::uint8_t>((i * 37) % 64);
  for (std::size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 256);
  SharpScaler rgb_scaler(640, 480);
  SharpScaler yuv_scaler(640, 480, SharpScaler::Format::yuv420);
  const auto& rgb = rgb_scaler.rgb(s);
  std::vector<std::uint8_t> y(640 * 480), u(320 * 240), v(320 * 240);
  std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {640, 320, 320};
  yuv_scaler.scale(s, planes, strides);
  for (std::size_t p = 0; p < y.size(); p += 997) {
    const double r = rgb[3 * p], g = rgb[3 * p + 1], b = rgb[3 * p + 2];
    EXPECT_NEAR(y[p], 16 + 219.0 / 255 * (0.2126 * r + 0.7152 * g + 0.0722 * b), 1.0) << p;
  }
  // Chroma from the mean of each 2 x 2 block.
  for (std::size_t c = 0; c < u.size(); c += 499) {
    const std::size_t x = c % 320 * 2, row = c / 320 * 2;
    double r = 0, g = 0, b = 0;
    for (std::size_t dy = 0; dy < 2; ++dy)
      for (std::size_t dx = 0; dx < 2; ++dx) {
        const std::size_t p = (row + dy) * 640 + x + dx;
        r += rgb[3 * p] / 4.0;
        g += rgb[3 * p + 1] / 4.0;
        b += rgb[3 * p + 2] / 4.0;
      }
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    EXPECT_NEAR(u[c], 128 + 224.0 / 255 * (b - luma) / 1.8556, 1.0) << c;
    EXPECT_NEAR(v[c], 128 + 224.0 / 255 * (r - luma) / 1.5748, 1.0) << c;
  }
}

// A screen of random pixels through a random palette: every neighbour differs.
Snapshot random_screen(std::uint32_t seed) {
  std::mt19937 random(seed);
  Snapshot s;
  s.text_mode = false;
  for (auto& c : s.dac) c = static_cast<std::uint8_t>(random() % 64);
  for (auto& p : s.pixels) p = static_cast<std::uint8_t>(random());
  return s;
}

// Text mode is black whatever the pixels and the palette hold: the snapshot keeps
// the last graphics frame's bytes.
TEST(SharpScaler, TextModeIsBlack) {
  Snapshot text_mode = random_screen(31);
  text_mode.text_mode = true;
  SharpScaler scaler(1280, 960);
  const auto& rgb = scaler.rgb(text_mode);
  EXPECT_EQ(std::accumulate(rgb.begin(), rgb.end(), 0u), 0u);
  SharpScaler video(640, 480, SharpScaler::Format::yuv420);
  std::vector<std::uint8_t> y(640 * 480), u(320 * 240), v(320 * 240);
  std::uint8_t* planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {640, 320, 320};
  video.scale(text_mode, planes, strides);
  EXPECT_EQ(std::count(y.begin(), y.end(), 16), static_cast<long>(y.size()));  // limited-range black
  EXPECT_EQ(std::count(u.begin(), u.end(), 128), static_cast<long>(u.size()));
  EXPECT_EQ(std::count(v.begin(), v.end(), 128), static_cast<long>(v.size()));
}

// The plain form of the scaler, written out from its definition with the same
// rounding: each screen row across to the picture's width (one tap copied, more
// summed and rounded to 8 fraction bits), then each picture row down from the
// rows it covers, rounded to 8 bits. No shortcuts: no copied rows, no single-tap
// paths of their own.
std::vector<std::uint8_t> plain_area_scale(const Snapshot& s, int width, int height) {
  const auto columns = SharpScaler::area_taps(width, 320);
  const auto rows = SharpScaler::area_taps(height, 200);
  std::vector<std::uint32_t> wide(static_cast<std::size_t>(200 * width * 3));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) {
        std::uint32_t sum = 0;
        for (const auto& tap : columns[static_cast<std::size_t>(x)]) {
          const std::uint8_t pixel = s.pixels[static_cast<std::size_t>(y * 320 + tap.source)];
          sum += (dac_to_8bit(s.dac[static_cast<std::size_t>(pixel * 3 + k)]) << 8) * tap.weight;
        }
        wide[static_cast<std::size_t>((y * width + x) * 3 + k)] = (sum + 128) / 256;
      }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width * height * 3));
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 3; ++i) {
      std::uint32_t sum = 0;
      for (const auto& tap : rows[static_cast<std::size_t>(y)])
        sum += wide[static_cast<std::size_t>(tap.source * width * 3 + i)] * tap.weight;
      out[static_cast<std::size_t>(y * width * 3 + i)] = static_cast<std::uint8_t>((sum + 32768) >> 16);
    }
  return out;
}

// Up by whole and by fractional ratios, down, and 1:1, on a screen where every
// pixel differs from its neighbours.
TEST(SharpScaler, IsItsPlainFormAtEverySize) {
  const Snapshot s = random_screen(37);
  for (const auto& [width, height] :
       {std::pair{1280, 960}, {640, 480}, {320, 200}, {1920, 1080}, {100, 70}, {333, 201}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    SharpScaler scaler(width, height);
    EXPECT_EQ(scaler.rgb(s), plain_area_scale(s, width, height));
  }
}

// A screen given through its palette and the same screen given as RGB with 8
// fraction bits (a blend of one frame) come out the same, in RGB and in YUV.
TEST(SharpScaler, APaletteScreenIsItsRgbScreen) {
  const Snapshot s = random_screen(41);
  FrameBlend blend;
  blend.add(s, 16'683'350);
  const std::vector<std::uint16_t> rgb_8_8 = blend.take();
  for (const auto format : {SharpScaler::Format::rgb24, SharpScaler::Format::yuv420}) {
    SharpScaler scaler(640, 480, format);
    std::vector<std::uint8_t> from_palette[3], from_rgb[3];
    const bool yuv = format == SharpScaler::Format::yuv420;
    const int strides[3] = {yuv ? 640 : 640 * 3, 320, 320};
    std::uint8_t* palette_planes[3];
    std::uint8_t* rgb_planes[3];
    for (int p = 0; p < 3; ++p) {
      const std::size_t size = p == 0 ? static_cast<std::size_t>(strides[0]) * 480 : 320u * 240u;
      from_palette[p].assign(size, 0);
      from_rgb[p].assign(size, 0);
      palette_planes[p] = from_palette[p].data();
      rgb_planes[p] = from_rgb[p].data();
    }
    scaler.scale(s, palette_planes, strides);
    scaler.scale(rgb_8_8, rgb_planes, strides);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(from_palette[p], from_rgb[p]) << "plane " << p << (yuv ? " yuv" : " rgb");
  }
}

}  // namespace
}  // namespace pc
