#include "core/packed_pixels.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

std::uint32_t pixels(std::uint8_t p0, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3) {
  return std::uint32_t{p0} | std::uint32_t{p1} << 8 | std::uint32_t{p2} << 16 | std::uint32_t{p3} << 24;
}

TEST(AveragePacked, AveragesEachPixelBelow128) {
  EXPECT_EQ(average_packed(pixels(64, 48, 32, 16), pixels(0, 16, 32, 48)), pixels(32, 32, 32, 32));
  EXPECT_EQ(average_packed(pixels(1, 2, 3, 127), pixels(0, 1, 3, 126)), pixels(0, 1, 3, 126));
}

TEST(AveragePacked, CarryOutOfAPixelIsMaskedAway) {
  // 255 + 1 carries into the second byte; the shift moves that bit into bit 7 of the
  // first pixel and the mask clears it.
  EXPECT_EQ(average_packed(pixels(255, 0, 0, 0), pixels(1, 0, 0, 0)), pixels(0, 0, 0, 0));
}

TEST(PackedPixels, LeftmostPixelIsTheLowByte) {
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(load_packed(bytes), pixels(1, 2, 3, 4));
}

// Sixteen pixels at a time give each of their four words exactly the single word's
// average, the carries between its pixels included.
TEST(AveragePacked, LanesAverageEachWordAsAWordAlone) {
  const struct {
    std::uint32_t a, b;
  } words[] = {
      {pixels(64, 48, 32, 16), pixels(0, 16, 32, 48)},   // below 128: exact
      {pixels(255, 0, 0, 0), pixels(1, 0, 0, 0)},        // carry into the next pixel
      {pixels(255, 255, 255, 255), pixels(1, 1, 1, 1)},  // carries along the whole word
      {pixels(200, 129, 255, 128), pixels(57, 128, 255, 255)},
  };
  std::uint8_t a[LANE_PIXELS], b[LANE_PIXELS], got[LANE_PIXELS];
  for (int w = 0; w < 4; ++w) {
    store_packed(a + 4 * w, words[w].a);
    store_packed(b + 4 * w, words[w].b);
  }
  store_lanes(got, average_packed(load_lanes(a), load_lanes(b)));
  for (int w = 0; w < 4; ++w) EXPECT_EQ(load_packed(got + 4 * w), average_packed(words[w].a, words[w].b)) << w;
}

}  // namespace
}  // namespace quib
