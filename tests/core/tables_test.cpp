/*
 * Checks the sine, wave, reciprocal and times-six tables against formulas and fixed entries. The
 * tables are shared by the whole program, so the fixture runs all five build steps before each
 * test, and the tests then only read them. The fixed entries sit at the joins between mirrored or
 * repeated stretches, where an index off by one shows first.
 */
#include "core/tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quib {
namespace {

class Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    store_table_parts();
    complete_wave_table();
    build_reciprocal_table();
    build_times_six_table();
    complete_sine_table();
  }
};

TEST_F(Tables, StoredSineEntriesFollowTheirFormula) {
  for (int k = 0; k < 180; ++k)
    EXPECT_EQ(sine_table[k], static_cast<int>(std::floor(16384.0 * std::sin(k * 0.5 * M_PI / 180.0) + 0.01))) << k;
  // Entry 60 is 30 degrees, where the exact product is 8192; floating point can land just below
  // it, and floor would then give 8191.
  EXPECT_EQ(sine_table[60], 8192);  // the three entries the + 0.01 lifts
  EXPECT_EQ(sine_table[69], 9280);
  EXPECT_EQ(sine_table[76], 10087);
}

TEST_F(Tables, SineSymmetryEntries) {
  // Entries are half a degree apart, so 720 is a full turn. The second quarter mirrors the first,
  // entry 180 repeating 179, which is why the peak is 16383 and not 16384.
  const std::pair<int, int> cases[] = {{0, 0},        {179, 16383},  {180, 16383}, {359, 0}, {360, 0},
                                       {539, -16383}, {540, -16383}, {719, 0},     {720, 0}, {899, 16383}};
  for (auto [k, v] : cases) EXPECT_EQ(sine_table[k], v) << k;
  for (int k = 0; k < 180; ++k) EXPECT_EQ(sine_table[720 + k], sine_table[k]) << k;
}

TEST_F(Tables, WaveEntries) {
  // The second half of a wave is 255 minus the first: entry 0 holds 128 and entry 128 holds 127,
  // entry 63 holds 255 and entry 191 holds 0.
  const std::pair<int, int> cases[] = {{0, 128},   {63, 255}, {64, 255},  {127, 128},
                                       {128, 127}, {191, 0},  {255, 127}, {767, 127}};
  for (auto [k, v] : cases) EXPECT_EQ(wave_table[k], v) << k;
  EXPECT_EQ(wave_table[1], 131);
  EXPECT_EQ(wave_table[2], 134);
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(wave_table[256 + k], wave_table[k]);
    EXPECT_EQ(wave_table[512 + k], wave_table[k]);
  }
}

TEST_F(Tables, ReciprocalsAndTimesSix) {
  // Entries are 65536 / n rounded down: 65536 / 320 = 204.8 gives 204. Entry 1 needs more than 16
  // bits.
  EXPECT_EQ(reciprocal_table[1], 65536u);
  EXPECT_EQ(reciprocal_table[3], 21845u);
  EXPECT_EQ(reciprocal_table[320], 204u);
  EXPECT_EQ(times_six_table[0], 0);
  EXPECT_EQ(times_six_table[1199], 7194);
}

}  // namespace
}  // namespace quib
