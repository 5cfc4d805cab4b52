// The sharp scaler: an area average of the screen blown up into whole blocks.
#include "hosts/sharp_scaler.h"

#include <gtest/gtest.h>

#include <numeric>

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

TEST(SharpScaler, TextModeIsBlack) {
  SharpScaler scaler(1280, 960);
  const Snapshot text_mode{};
  const auto& rgb = scaler.rgb(text_mode);
  EXPECT_EQ(std::accumulate(rgb.begin(), rgb.end(), 0u), 0u);
}

}  // namespace
}  // namespace pc
