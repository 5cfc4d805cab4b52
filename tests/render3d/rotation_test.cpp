#include "render3d/rotation.h"

#include <gtest/gtest.h>

#include "core/main_data.h"
#include "core/tables.h"

namespace quib {
namespace {

class Rotation : public ::testing::Test {
 protected:
  void SetUp() override {
    main_data = MainData{};
    store_table_parts();
    complete_sine_table();
  }
  const std::int16_t* m = main_data.rotation_matrix;
};

TEST(FixMul, ShiftsTheProductAndRoundsTowardMinusInfinity) {
  const struct {
    std::int16_t a, b, product;
  } cases[] = {{16383, -100, -100},     {16383, 100, 99}, {16384, 100, 100}, {16383, 16383, 16382},
               {-16383, 16383, -16383}, {8192, -1, -1},   {8192, 1, 0},      {-32768, -32768, -65536 & 0xFFFF}};
  for (const auto& c : cases) EXPECT_EQ(fix_mul(c.a, c.b), c.product) << c.a << " x " << c.b;
}

TEST_F(Rotation, ZeroAnglesGiveTheIdentityShrunkByOneUnit) {
  build_rotation(0, 0, 0);
  const std::int16_t identity[9] = {16382, 0, 0, 0, 16382, 0, 0, 0, 16382};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], identity[k]) << k;
  const Rotated r = rotate_point(100, -100, 0);
  EXPECT_EQ(r.x, 99);
  EXPECT_EQ(r.y, -100);
  EXPECT_EQ(r.z, 0);
}

TEST_F(Rotation, AQuarterTurnAboutZ) {
  build_rotation(0, 0, 360);
  const Rotated r = rotate_point(100, 0, 0);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 99);
  EXPECT_EQ(r.z, 0);
}

TEST_F(Rotation, WithoutXAndYTurnsItIsATurnAboutZ) {
  for (int angle : {0, 2, 60, 358, 362, 720, 1000, 1438}) {
    const auto az = static_cast<std::int16_t>(angle);
    build_rotation(0, 0, az);
    const std::int16_t cc = sine_table[az / 2 + 180];
    const std::int16_t sc = sine_table[az / 2];
    EXPECT_EQ(m[0], fix_mul(16383, cc)) << az;
    EXPECT_EQ(m[4], fix_mul(16383, cc)) << az;
    EXPECT_EQ(m[1], fix_mul(16383, sc)) << az;
    EXPECT_EQ(m[3], fix_mul(16383, sc)) << az;
    const std::int16_t x = -20, y = 20;
    const Rotated r = rotate_point(x, y, 0);
    EXPECT_EQ(r.x, static_cast<std::int16_t>(fix_mul(m[0], x) - fix_mul(m[1], y))) << az;
    EXPECT_EQ(r.y, static_cast<std::int16_t>(fix_mul(m[3], x) + fix_mul(m[4], y))) << az;
  }
}

TEST_F(Rotation, SubtractedTermsAreShiftedOnTheirOwn) {
  // A quarter turn about z puts 16382 in m01; the point's y is subtracted after its
  // product was rounded down, so -fm(16382, 3) = -(2) rather than fm(-16382, 3) = -3.
  build_rotation(0, 0, 360);
  EXPECT_EQ(rotate_point(0, 3, 0).x, -2);
  // The same for the subtracted z term of Y: a quarter turn about x puts 16382 in m12.
  build_rotation(360, 0, 0);
  EXPECT_EQ(m[5], 16382);
  EXPECT_EQ(rotate_point(0, 0, 3).y, -2);
}

TEST(ProjectPoint, ScaleIsOneAtEZeroAtDAndMirroredBeyond) {
  const std::int16_t d = 420, e = -2400;
  const struct {
    const char* name;
    Rotated p;
    std::int16_t sx, sy;
  } cases[] = {
      {"at depth E", {100, -50, -2400}, 100 + 96, -50 + 75},     {"at depth D", {100, -50, 420}, 96, 75},
      {"beyond D", {100, -50, 3240}, -100 + 96, 50 + 75},         // factor -1
      {"nearer", {100, -50, -5220}, 200 + 96, -100 + 75},         // factor 2
      {"truncated toward zero", {1, -1, -1000}, 0 + 96, 0 + 75},  // 1420 / 2820
  };
  for (const auto& c : cases) {
    const Projected s = project_point(c.p, d, e, 96, 75);
    EXPECT_EQ(s.sx, c.sx) << c.name;
    EXPECT_EQ(s.sy, c.sy) << c.name;
    EXPECT_EQ(s.depth, c.p.z) << c.name;
  }
}

// A pass's projection, its division set up once, gives project_point's result for
// points anywhere in 16 bits, with the scale depths the scenes use and the largest
// and smallest d - e (1 and 32767; 0 and below take the guarded way).
TEST(ProjectPoint, APassProjectionGivesTheSameAsEachPointOnItsOwn) {
  std::uint32_t seed = 31;
  const auto word = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::int16_t>(seed >> 16);
  };
  const struct {
    std::int16_t d, e;
  } passes[] = {{420, -2400}, {420, -13400}, {20, -120}, {420, -50}, {5, 4}, {32767, 0}, {7, 7}, {3, 9}};
  for (const auto& pass : passes) {
    const Projection project(pass.d, pass.e, 160, 100);
    for (int k = 0; k < 20000; ++k) {
      const Rotated p{word(), word(), k % 2 == 0 ? word() : static_cast<std::int16_t>(word() % 3000)};
      const Projected a = project(p);
      const Projected b = project_point(p, pass.d, pass.e, 160, 100);
      ASSERT_EQ(a.sx, b.sx) << pass.d << " " << pass.e << " " << p.x << "," << p.y << "," << p.z;
      ASSERT_EQ(a.sy, b.sy);
      ASSERT_EQ(a.depth, b.depth);
    }
  }
}

TEST(AngleWrap, OneEntryShortOfAFullTurn) {
  const std::pair<std::int16_t, std::int16_t> cases[] = {{0, 0}, {1436, 1436}, {1438, 1438}, {1440, 2}, {1444, 6}};
  for (auto [angle, wrapped] : cases) EXPECT_EQ(wrap_angle(angle), wrapped) << angle;
}

}  // namespace
}  // namespace quib
