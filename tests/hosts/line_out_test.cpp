// The card's line-out stage: an exact doubling by default, one clip to 16 bits,
// and a listener's trim that moves the gain by the decibels asked for.
#include "hosts/line_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pc {
namespace {

TEST(LineOut, TheCardsOwnGainDoublesExactlyAndClipsOnce) {
  struct Case {
    std::int16_t in, out;
  };
  const Case cases[] = {
      {0, 0},         {1, 2},           {-1, -2},         {12345, 24690}, {-12345, -24690}, {16383, 32766},
      {16384, 32767}, {-16384, -32768}, {-16385, -32768}, {32767, 32767}, {-32768, -32768},
  };
  const LineOut line_out;
  EXPECT_EQ(line_out.gain_q12(), 8192);
  for (const Case& c : cases) {
    std::vector<std::int16_t> samples = {c.in};
    line_out.apply(samples);
    EXPECT_EQ(samples[0], c.out) << c.in;
  }
}

TEST(LineOut, ATrimMovesTheLevelByItsDecibels) {
  for (const double trim : {LineOut::LEAST_TRIM_DB, -6.0, -0.5, 3.0, LineOut::MOST_TRIM_DB}) {
    const LineOut line_out(trim);
    std::vector<std::int16_t> samples = {1000, -1000};
    line_out.apply(samples);
    const double db = 20.0 * std::log10(samples[0] / 2000.0);
    EXPECT_NEAR(db, trim, 0.05) << trim;
    EXPECT_EQ(samples[1], -samples[0]) << trim;
  }
  // At the most a full-scale sample still only clips.
  std::vector<std::int16_t> loudest = {-32768, 32767};
  LineOut(LineOut::MOST_TRIM_DB).apply(loudest);
  EXPECT_EQ(loudest, (std::vector<std::int16_t>{-32768, 32767}));
}

}  // namespace
}  // namespace pc
