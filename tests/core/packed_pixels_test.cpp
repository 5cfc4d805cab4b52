#include "core/packed_pixels.h"

#include <gtest/gtest.h>

#include <random>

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

// The lane forms against the word forms beside them (their plain forms), on random
// words, on words of edge bytes (0, 127, 128, 255: carries out of every pixel), and
// with each of the four lanes holding something different.
TEST(PackedLanes, EveryLaneIsItsWordAlone) {
  std::mt19937 random(11);
  constexpr std::uint8_t EDGES[] = {0, 1, 127, 128, 254, 255};
  for (int k = 0; k < 2000; ++k) {
    std::uint8_t a[LANE_PIXELS], b[LANE_PIXELS], got[LANE_PIXELS];
    for (int i = 0; i < LANE_PIXELS; ++i) {
      a[i] = k % 2 ? static_cast<std::uint8_t>(random()) : EDGES[random() % 6];
      b[i] = k % 2 ? static_cast<std::uint8_t>(random()) : EDGES[random() % 6];
    }
    store_lanes(got, average_packed(load_lanes(a), load_lanes(b)));
    for (int w = 0; w < 4; ++w)
      ASSERT_EQ(load_packed(got + 4 * w), average_packed(load_packed(a + 4 * w), load_packed(b + 4 * w)))
          << k << "," << w;
  }
}

// A gather reads each pixel through its own column, the first in the low byte and
// lane 0, whatever the columns (repeated, falling, far apart).
TEST(PackedLanes, GatherReadsEachPixelThroughItsColumn) {
  std::mt19937 random(13);
  std::uint8_t source[1024];
  for (std::uint8_t& p : source) p = static_cast<std::uint8_t>(random());
  for (int k = 0; k < 500; ++k) {
    std::int16_t columns[LANE_PIXELS];
    for (std::int16_t& c : columns) c = static_cast<std::int16_t>(random() % 1024);
    std::uint8_t got[LANE_PIXELS];
    store_lanes(got, gather_lanes(source, columns));
    for (int i = 0; i < LANE_PIXELS; ++i) ASSERT_EQ(got[i], source[columns[i]]) << k << "," << i;
    for (int w = 0; w < 4; ++w) ASSERT_EQ(gather_packed(source, columns + 4 * w), load_packed(got + 4 * w)) << k;
  }
}

}  // namespace
}  // namespace quib
