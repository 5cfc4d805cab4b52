// The landscape renderer on the real grid: quads are filled whatever their winding,
// a flat row fills from the side tables as they stand, and flat ground shows one
// texel whatever the normal rotation.
#include "render3d/landscape.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render3d/object_renderer.h"
#include "render3d/polygon_fill.h"
#include "tests/render3d/landscape_world.h"

namespace quib {
namespace {

constexpr std::uint8_t UNTOUCHED = 0xEE;
// Quad 0 is the grid cell of vertex 0: corners 0, 31, 32, 1 in that order.
constexpr int QUAD0_CORNERS[4] = {0, 31, 32, 1};

class Landscape : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(back_buffer, UNTOUCHED, BUFFER_BYTES); }

  static void place_quad0(const int (&sx)[4], const int (&sy)[4], const int (&nu)[4], const int (&nv)[4]) {
    for (int k = 0; k < 4; ++k) {
      screen_points[QUAD0_CORNERS[k]] = {static_cast<std::int16_t>(sx[k]), static_cast<std::int16_t>(sy[k]), 0};
      normal_coords[QUAD0_CORNERS[k]] = {static_cast<std::int16_t>(nu[k]), static_cast<std::int16_t>(nv[k])};
    }
  }
  static void fill_texture(std::uint8_t (*texel)(int row, int column)) {
    for (int r = 0; r < TEXTURE_ROWS; ++r)
      for (int c = 0; c < TEXTURE_STRIDE; ++c) texture[r * TEXTURE_STRIDE + c] = texel(r, c);
  }
  static std::uint8_t pixel(int x, int y) { return back_buffer[y * FRAME_WIDTH + x]; }

  testing::LandscapeWorld world;
};

TEST_F(Landscape, AQuadFlatAlongOneRowFillsThatRowFromTheSideTablesAsTheyStand) {
  fill_texture([](int row, int) { return static_cast<std::uint8_t>(row); });
  // Whatever earlier polygons left in row 50: A at column 10, B at 20, texture row 40.
  const SideRow left_over = {{10 * 128, 5 * 128, 80 * 128}, {20 * 128, 5 * 128, 80 * 128}};
  side_tables[50] = left_over;
  // The quad's own corners would give texture rows 64 and 100.
  place_quad0({30, 60, 90, 120}, {50, 50, 50, 50}, {-10, 0, 10, 20}, {0, 0, 36, 36});
  fill_landscape_quad(0);

  EXPECT_EQ(std::memcmp(&side_tables[50], &left_over, sizeof left_over), 0);  // no edge walked
  int touched = 0;
  for (int o = 0; o < BUFFER_BYTES; ++o) touched += back_buffer[o] != UNTOUCHED;
  EXPECT_EQ(touched, 11);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(pixel(x, 50), 40) << "column " << x;
}

TEST_F(Landscape, AMirroredQuadKeepsItsTextureRunningFromSideAToSideB) {
  fill_texture([](int, int column) { return static_cast<std::uint8_t>(column); });
  // Corner u: 10 at corners 0 and 1, 50 at corners 2 and 3. Drawn in its own winding,
  // and mirrored in x, so that side A (the edge 0 -> 1 running down) lies right of B.
  struct Case {
    const char* name;
    int sx[4];
  };
  const Case cases[] = {{"upright", {10, 10, 50, 50}}, {"mirrored", {50, 50, 10, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(back_buffer, UNTOUCHED, BUFFER_BYTES);
    place_quad0(c.sx, {10, 50, 50, 10}, {-54, -54, -14, -14}, {0, 0, 0, 0});
    fill_landscape_quad(0);
    // Either way the left end of a row shows side A's column and the right end side
    // B's: the mirrored quad shows its texture mirrored.
    for (int y = 10; y <= 50; y += 10) {
      EXPECT_EQ(pixel(10, y), 10) << "row " << y;
      EXPECT_NEAR(pixel(50, y), 50, 1) << "row " << y;
      for (int x = 11; x <= 50; ++x) ASSERT_GE(pixel(x, y), pixel(x - 1, y)) << "row " << y << " column " << x;
    }
  }
}

TEST_F(Landscape, FlatGroundShowsColumnOneRowSixtyFourWhateverTheMapAngle) {
  // A flat grid: every vertex normal (0, 63, 0).
  for (int v = 0; v < LANDSCAPE_VERTICES; ++v) {
    store_word(mesh_pointers.normals + 6 * v, 0);
    store_word(mesh_pointers.normals + 6 * v + 2, 63);
    store_word(mesh_pointers.normals + 6 * v + 4, 0);
  }
  fill_texture([](int row, int column) { return static_cast<std::uint8_t>(row * 3 + column * 7); });
  const std::uint8_t at_64_1 = texture[64 * TEXTURE_STRIDE + 1];
  const std::uint8_t at_64_2 = texture[64 * TEXTURE_STRIDE + 2];  // the "+ 1" overshoot at a span's end

  for (int map_angle : {0, 4, 360, 720, 1000, 1438}) {
    SCOPED_TRACE(map_angle);
    world.move_landscape_off_screen();
    project_landscape(720, 348, 348, 20, -120, 0, main_data.centre_x, main_data.centre_y);
    prepare_landscape_quads(static_cast<std::int16_t>(map_angle));
    for (int v = 0; v < LANDSCAPE_VERTICES; ++v) {
      ASSERT_EQ(normal_coords[v].first, -63) << "vertex " << v;  // nu
      ASSERT_EQ(normal_coords[v].second, 0) << "vertex " << v;   // nv
    }
    std::memset(back_buffer, UNTOUCHED, BUFFER_BYTES);
    screen_points[0].sx = screen_points[31].sx = 40;
    screen_points[32].sx = screen_points[1].sx = 140;
    screen_points[0].sy = screen_points[1].sy = 20;
    screen_points[31].sy = screen_points[32].sy = 90;
    fill_landscape_quad(0);
    for (int y = 20; y <= 90; ++y) {
      ASSERT_EQ(pixel(40, y), at_64_1) << "row " << y;
      for (int x = 40; x <= 140; ++x) {
        const std::uint8_t p = pixel(x, y);
        ASSERT_TRUE(p == at_64_1 || p == at_64_2) << "row " << y << " column " << x;
      }
    }
  }
}

TEST_F(Landscape, EveryQuadIsDrawnFarthestFirst) {
  project_landscape(720, 348, 600, 20, -120, 128, 160, 100);
  prepare_landscape_quads(740);
  int previous = depth_key[face_order[0]];
  bool seen[LANDSCAPE_QUADS] = {};
  for (int p = 0; p < LANDSCAPE_QUADS; ++p) {
    const int f = face_order[p];
    ASSERT_LT(f, LANDSCAPE_QUADS);
    ASSERT_FALSE(seen[f]);
    seen[f] = true;
    ASSERT_LE(depth_key[f], previous) << "position " << p;
    previous = depth_key[f];
    int sum = 0;
    for (int k = 0; k < 4; ++k) sum += screen_points[face_corner(f, k, 4) / 6].depth;
    ASSERT_EQ(depth_key[f], static_cast<std::int16_t>(sum));
  }
}

}  // namespace
}  // namespace quib
