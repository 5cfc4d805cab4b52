#include "render3d/polygon_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/frame_buffers.h"
#include "core/tables.h"
#include "tests/render3d/show_fixture.h"

namespace quib {
namespace {

using Frame = std::array<std::uint8_t, 64000>;

// Every texel distinct from its neighbours and none of them 0, so that a drawn pixel
// can be told from an untouched one and its texel from the next.
void fill_texture() {
  for (int i = 0; i < TEXTURE_ROWS * TEXTURE_STRIDE; ++i)
    texture[i] = static_cast<std::uint8_t>(1 + (i / TEXTURE_STRIDE * 7 + i % TEXTURE_STRIDE) % 251);
}

std::uint8_t texel(int row, int column) { return texture[row * TEXTURE_STRIDE + column]; }

int drawn(const Frame& frame) {
  int n = 0;
  for (std::uint8_t p : frame) n += p != 0;
  return n;
}

class PolygonFill : public ::testing::Test {
 protected:
  void SetUp() override {
    build_start_up_tables();
    fill_texture();
    frame.fill(0);
  }
  Frame frame{};
};

TEST_F(PolygonFill, OnlyCounterClockwiseTrianglesOnScreenAreDrawn) {
  const struct {
    Corner p0, p1, p2;
    bool drawn;
  } cases[] = {
      {{10, 10, 0, 0}, {10, 50, 0, 0}, {50, 50, 0, 0}, true},        // counter-clockwise, y down
      {{10, 10, 0, 0}, {50, 50, 0, 0}, {10, 50, 0, 0}, false},       // the same seen from behind
      {{10, 10, 0, 0}, {20, 20, 0, 0}, {30, 30, 0, 0}, false},       // on one line
      {{10, -60, 0, 0}, {10, -10, 0, 0}, {50, -10, 0, 0}, false},    // above row 0
      {{10, 210, 0, 0}, {10, 260, 0, 0}, {50, 260, 0, 0}, false},    // below row 199
      {{10, -30, 0, 0}, {10, 20, 0, 0}, {50, 20, 0, 0}, true},       // partly above
      {{-90, 150, 0, 0}, {-90, 260, 0, 0}, {200, 260, 0, 0}, true},  // partly left and below
      {{400, 10, 0, 0}, {400, 50, 0, 0}, {450, 50, 0, 0}, false},    // right of the screen
  };
  for (const auto& c : cases) {
    frame.fill(0);
    fill_triangle(c.p0, c.p1, c.p2, frame.data());
    EXPECT_EQ(drawn(frame) > 0, c.drawn) << c.p0.sx << "," << c.p0.sy << " " << c.p1.sx << "," << c.p1.sy << " "
                                         << c.p2.sx << "," << c.p2.sy;
  }
}

TEST_F(PolygonFill, RowsAboveTheScreenAreSkippedAsIfWalked) {
  // The same triangle 10 rows lower, whole on screen: its rows 10.. must hold what
  // the clipped one holds from row 0 on, on both sides.
  const Corner high[3] = {{30, -10, 5, 40}, {12, 60, 90, 200}, {200, 45, 120, 64}};
  Corner low[3];
  for (int k = 0; k < 3; ++k) low[k] = {high[k].sx, static_cast<std::int16_t>(high[k].sy + 10), high[k].u, high[k].v};
  fill_triangle(high[0], high[1], high[2], frame.data());
  SideRow clipped[61];
  std::memcpy(clipped, side_tables, sizeof clipped);
  fill_triangle(low[0], low[1], low[2], frame.data());
  for (int row = 0; row <= 60; ++row) {
    const SideRow& a = clipped[row];
    const SideRow& b = side_tables[row + 10];
    ASSERT_EQ(a.a.x, b.a.x) << row;
    ASSERT_EQ(a.a.u, b.a.u) << row;
    ASSERT_EQ(a.a.v, b.a.v) << row;
    if (row + 10 >= 45) continue;  // side B: the edge from (200, 45) up to (30, -10) ends there
    ASSERT_EQ(a.b.x, b.b.x) << row;
    ASSERT_EQ(a.b.u, b.b.u) << row;
    ASSERT_EQ(a.b.v, b.b.v) << row;
  }
}

// One span on row 0 from side entries set by hand.
void span(Frame& frame, std::int32_t ax, std::int16_t au, std::int16_t av, std::int32_t bx, std::int16_t bu,
          std::int16_t bv) {
  side_tables[0] = {{ax, au, av}, {bx, bu, bv}};
  fill_spans(0, 0, frame.data());
}

TEST_F(PolygonFill, PixelsLeftAndRightOfTheScreenAreSkippedAsIfDrawn) {
  Frame whole{};
  span(whole, 0, 10 * 128, 40 * 256, 200 * 128, 90 * 128, 90 * 256);
  Frame left{};
  span(left, -20 * 128, 10 * 128, 40 * 256, 180 * 128, 90 * 128, 90 * 256);
  for (int c = 0; c <= 180; ++c) ASSERT_EQ(left[c], whole[c + 20]) << c;
  Frame right{};
  span(right, 200 * 128, 10 * 128, 40 * 256, 400 * 128, 90 * 128, 90 * 256);
  for (int c = 200; c <= 319; ++c) ASSERT_EQ(right[c], whole[c - 200]) << c;
  EXPECT_EQ(right[199], 0);
}

TEST_F(PolygonFill, AOnePixelSpanDrawsTheTexelAtTheASideCoordinates) {
  const std::int16_t au = 37 * 128 + 100;  // column 37.78, stepped in 8 fraction bits as 2u
  const std::int16_t av = 70 * 256 + 55;   // row 70
  span(frame, 50 * 128 + 30, au, av, 50 * 128 + 90, 120 * 128, 10 * 256);
  EXPECT_EQ(frame[50], texel(70, 37));
  EXPECT_EQ(drawn(frame), 1);
}

TEST_F(PolygonFill, EqualUAtBothEndsStillAdvancesOneWholeUnit) {
  // 64 pixels starting half-way into column 20: du = (0 + 1) x 1024 >> 8 = 4, so the
  // column turns to 21 after 32 pixels.
  span(frame, 0, 20 * 128 + 64, 80 * 256, 63 * 128, 20 * 128 + 64, 80 * 256);
  for (int c = 0; c < 64; ++c) ASSERT_EQ(frame[c], texel(80, c < 32 ? 20 : 21)) << c;
  EXPECT_EQ(frame[64], 0);
}

TEST_F(PolygonFill, TextureRunsFromTheASideEvenWhenItLiesRight) {
  span(frame, 100 * 128, 10 * 128, 40 * 256, 50 * 128, 60 * 128, 40 * 256);
  EXPECT_EQ(frame[50], texel(40, 10));  // the left end shows A's texel
  EXPECT_NE(frame[100], texel(40, 10));
}

// The span fill as the pixel-by-pixel loop states it, in 64-bit arithmetic, for
// comparison with the filler's 16- and 32-bit set-up.
void reference_fill_spans(int top, int bottom, std::uint8_t* destination) {
  for (int y = top; y <= bottom; ++y) {
    const SideRow& row = side_tables[y];
    const std::int64_t xa = row.a.x >> 7, xb = row.b.x >> 7;
    std::int64_t left = std::min(xa, xb);
    const std::int64_t right = std::max(xa, xb);
    if (right < 0 || left > 319) continue;
    std::int64_t n = right - left + 1;
    const std::int64_t r = reciprocal_of(static_cast<std::uint32_t>(n));
    const auto du = static_cast<std::int16_t>(((static_cast<std::int16_t>(row.b.u - row.a.u) >> 7) + 1) * r >> 8);
    const auto dv = static_cast<std::int16_t>(((static_cast<std::int16_t>(row.b.v - row.a.v) >> 7) + 1) * r >> 9);
    auto u = static_cast<std::int16_t>(2 * row.a.u);
    auto v = row.a.v;
    if (left < 0) {
      u = static_cast<std::int16_t>(u + du * -left);
      v = static_cast<std::int16_t>(v + dv * -left);
      n += left;
      left = 0;
    }
    if (right > 319) n -= right - 319;
    for (std::int64_t k = 0; k < n; ++k) {
      const int texel_row = (static_cast<std::uint16_t>(v) >> 8) & 127;
      destination[y * 320 + left + k] = texture[texel_row * 256 + (static_cast<std::uint16_t>(u) >> 8)];
      u = static_cast<std::int16_t>(u + du);
      v = static_cast<std::int16_t>(v + dv);
    }
  }
}

// Random spans of every length from one pixel up, clipped on either side or both,
// ending at the row's last columns, wider than the reciprocal table, with u and v
// wrapping: the filler writes exactly the pixels and texels of the plain loop and
// leaves every other byte of the frame as it was.
TEST_F(PolygonFill, SpansMatchThePixelByPixelLoop) {
  std::uint32_t seed = 2024;
  const auto next = [&seed](std::int64_t range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::int64_t>(seed >> 4) % range;
  };
  Frame expected, got;
  for (int round = 0; round < 200; ++round) {
    for (int y = 0; y < 200; ++y) {
      const std::int64_t left = next(4) == 0 ? 300 + next(30) : next(400) - 40;
      const std::int64_t length = next(5) == 0 ? next(800) : next(24);
      std::int64_t ax = left * 128 + next(128), bx = (left + length) * 128 + next(128);
      if (next(2)) std::swap(ax, bx);
      const auto word = [&] { return static_cast<std::int16_t>(next(65536) - 32768); };
      side_tables[y] = {{static_cast<std::int32_t>(ax), word(), word()},
                        {static_cast<std::int32_t>(bx), word(), word()}};
    }
    for (int o = 0; o < 64000; ++o) expected[o] = got[o] = static_cast<std::uint8_t>(o * 13 + round);
    reference_fill_spans(0, 199, expected.data());
    fill_spans(0, 199, got.data());
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

TEST_F(PolygonFill, AFlatToppedTriangleTakesItsTopRowFromTheOtherTwoEdges) {
  for (SideRow& row : side_tables) row = {{0x12345678, 0x1111, 0x2222}, {-0x1234567, 0x3333, 0x4444}};
  const Corner p0 = {60, 20, 100, 100};
  const Corner p1 = {10, 20, 20, 180};
  const Corner p2 = {35, 60, 64, 128};
  fill_triangle(p0, p1, p2, frame.data());
  EXPECT_EQ(side_tables[20].a.x, 10 * 128);  // down from p1: side A
  EXPECT_EQ(side_tables[20].a.u, 20 * 128);
  EXPECT_EQ(side_tables[20].b.x, 60 * 128);  // up to p0: side B
  EXPECT_EQ(side_tables[20].b.v, 100 * 128);
  EXPECT_EQ(frame[20 * 320 + 9], 0);
  EXPECT_EQ(frame[20 * 320 + 10], texel(90, 20));
  EXPECT_NE(frame[20 * 320 + 60], 0);
  EXPECT_EQ(frame[20 * 320 + 61], 0);
  EXPECT_EQ(side_tables[19].a.x, 0x12345678);  // nothing above the top row is written
}

TEST_F(PolygonFill, EdgesAndSpansPastTheTableKeepTheirSlope) {
  // 400 rows and 600 pixels: longer than reciprocal_table reaches.
  const Corner p0 = {-140, -100, 0, 128};
  const Corner p1 = {-140, 300, 0, 128};
  const Corner p2 = {460, 300, 127, 128};
  fill_triangle(p0, p1, p2, frame.data());
  // Side B runs from (-140, -100) to (460, 300): 1.5 pixels per row, less the
  // truncation of 65536 / 400 and of the step (as for any table entry).
  EXPECT_NEAR(side_tables[100].b.x >> 7, 160, 2);
  EXPECT_NEAR(side_tables[0].b.x >> 7, 10, 1);
  EXPECT_GT(drawn(frame), 20000);
}

// 900 triangles and quads over the screen, a few reaching far off it, some of
// them degenerate, with texture coordinates across the texture.
std::vector<DrawnPolygon> random_polygons() {
  std::vector<DrawnPolygon> polygons;
  std::uint32_t seed = 99;
  const auto next = [&seed](int range, int offset) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int16_t>(static_cast<int>(seed >> 8) % range - offset);
  };
  for (int i = 0; i < 900; ++i) {
    DrawnPolygon p{};
    p.corner_count = i % 3 == 0 ? 3 : 4;
    const int size = i % 50 == 0 ? 2000 : 40;  // a few reach far off the screen
    const std::int16_t cx = next(360, 20), cy = next(240, 20);
    for (int k = 0; k < p.corner_count; ++k)
      p.corners[k] = {static_cast<std::int16_t>(cx + next(size, size / 2)),
                      static_cast<std::int16_t>(cy + next(size, size / 2)), next(120, 0), next(250, 0)};
    p.shown = p.corner_count == 4 || faces_viewer(p.corners[0], p.corners[1], p.corners[2]);
    place_polygon(p);
    polygons.push_back(p);
  }
  return polygons;
}

void fill_side_tables_with_earlier_values() {
  for (int row = 0; row < 200; ++row) side_tables[row] = {{row * 1000, 7, 9}, {-row * 999, 11, 13}};
}

// The triangles of a frame's list, drawn as a list, give the frame that each drawn
// through fill_triangle gives: clipped, mirrored, huge and degenerate ones included.
TEST_F(PolygonFill, AListOfTrianglesGivesTheFrameOfEachThroughFillTriangle) {
  std::vector<DrawnPolygon> triangles;
  for (const DrawnPolygon& p : random_polygons())
    if (p.corner_count == 3) triangles.push_back(p);
  fill_side_tables_with_earlier_values();
  Frame one_by_one{};
  for (const DrawnPolygon& p : triangles) fill_triangle(p.corners[0], p.corners[1], p.corners[2], one_by_one.data());
  EXPECT_GT(drawn(one_by_one), 20000);
  fill_side_tables_with_earlier_values();
  frame.fill(0);
  draw_polygons(triangles.data(), static_cast<int>(triangles.size()), frame.data());
  EXPECT_EQ(frame, one_by_one);
}

// Each polygon as the plain procedure draws it: its edges walked into the side
// tables in order, then its rows filled from them.
void walk_then_fill(const DrawnPolygon& p, std::uint8_t* destination) {
  if (!p.shown) return;
  for (int k = 0; k < p.corner_count; ++k) walk_edge(p.corners[k], p.corners[(k + 1) % p.corner_count]);
  fill_spans(p.top, p.bottom, destination);
}

// Polygons whose side values come from their own edges alone are drawn row by row
// without the side tables' round trip; all the others keep rows of the polygons
// before them. Both leave the frame and the side tables of the plain procedure.
TEST_F(PolygonFill, PolygonsGiveTheFrameAndSideTablesOfTheirEdgesWalkedThenFilled) {
  std::vector<DrawnPolygon> polygons;
  const auto add = [&polygons](std::initializer_list<Corner> corners) {
    DrawnPolygon p{};
    for (const Corner& c : corners) p.corners[p.corner_count++] = c;
    p.shown = true;
    place_polygon(p);
    polygons.push_back(p);
  };
  // Side A: three edges, walked third, first and second; the middle one is a row
  // high and holds no row, both its corners going to the edges walked later.
  add({{90, 40, 30, 60}, {120, 41, 60, 90}, {140, 70, 90, 200}, {100, 20, 0, 0}});
  add({{10, 60, 5, 5}, {40, 60, 50, 5}, {40, 90, 50, 90}, {10, 90, 5, 90}});        // flat top and bottom
  add({{10, 100, 0, 0}, {60, 130, 40, 40}, {10, 160, 0, 80}, {60, 190, 40, 120}});  // crossed: rows keep earlier values
  add({{200, 150, 0, 0}, {260, 150, 30, 0}, {230, 150, 60, 0}});                    // one row, no edge walked
  add({{300, -40, 0, 0}, {250, 120, 40, 40}, {330, 260, 90, 90}});                  // clipped above, below, right
  for (const DrawnPolygon& p : random_polygons()) polygons.push_back(p);
  // Last, a tall edge whose x, rounded down at every step, drifts left of both its
  // corners (to columns 96..98 on the screen), then a quad covering columns 101 to
  // 199 over it: drawn from the last polygon back, the first one's corners are all
  // covered, its drifted pixels are not.
  add({{110, -1500, 0, 0}, {101, 1500, 0, 200}, {112, 1500, 90, 200}});
  add({{101, -10, 0, 0}, {101, 210, 0, 200}, {199, 210, 90, 200}, {199, -10, 90, 0}});

  fill_side_tables_with_earlier_values();
  Frame expected{};
  for (const DrawnPolygon& p : polygons) walk_then_fill(p, expected.data());
  SideRow expected_tables[200];
  std::memcpy(expected_tables, side_tables, sizeof expected_tables);

  EXPECT_GT(drawn(expected), 30000);
  for (const Overlap overlap : {Overlap::little, Overlap::much}) {
    fill_side_tables_with_earlier_values();
    frame.fill(0);
    draw_polygons(polygons.data(), static_cast<int>(polygons.size()), frame.data(), nullptr, overlap);
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(std::memcmp(side_tables, expected_tables, sizeof expected_tables), 0);
  }

  // One at a time too, so that a polygon's rows are checked before later ones cover them.
  fill_side_tables_with_earlier_values();
  Frame one{}, reference{};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    SideRow before[200];
    std::memcpy(before, side_tables, sizeof before);
    walk_then_fill(polygons[i], reference.data());
    SideRow walked[200];
    std::memcpy(walked, side_tables, sizeof walked);
    std::memcpy(side_tables, before, sizeof before);
    draw_polygons(&polygons[i], 1, one.data());
    EXPECT_EQ(one, reference);
    EXPECT_EQ(std::memcmp(side_tables, walked, sizeof walked), 0);
  }
}

// With only some rows and, in them, some columns seen (the pattern of a coarse
// mosaic, and the edge cases of the first and last columns), the seen pixels get
// the full fill's texels, the others keep what the frame held, and the side tables
// end as the full fill leaves them.
TEST_F(PolygonFill, OnlyTheSeenPixelsAreFilledAndTheSideTablesEndAsEver) {
  const std::vector<DrawnPolygon> polygons = random_polygons();
  fill_side_tables_with_earlier_values();
  Frame full{};
  draw_polygons(polygons.data(), static_cast<int>(polygons.size()), full.data());
  SideRow full_tables[200];
  std::memcpy(full_tables, side_tables, sizeof full_tables);

  for (const int block : {1, 3, 16, 43}) {
    SCOPED_TRACE(block);
    SeenPixels seen{};
    for (int row = 0; row < 200; ++row) seen.row[row] = row % block == block / 2;
    seen.few_columns = block > 1;
    for (int col = 0; col <= 320; ++col) {
      seen.first_listed[col] = static_cast<std::int16_t>(seen.column_count);
      if (col == 0 || col == 319 || (col < 320 && col % block == 1))
        seen.column_list[seen.column_count++] = static_cast<std::int16_t>(col);
    }
    std::vector<bool> column_seen(320, !seen.few_columns);
    for (int i = 0; i < seen.column_count; ++i) column_seen[seen.column_list[i]] = true;
    for (const Overlap overlap : {Overlap::little, Overlap::much}) {
      fill_side_tables_with_earlier_values();
      frame.fill(0);
      draw_polygons(polygons.data(), static_cast<int>(polygons.size()), frame.data(), &seen, overlap);
      EXPECT_EQ(std::memcmp(side_tables, full_tables, sizeof full_tables), 0);
      for (int o = 0; o < 64000; ++o) {
        const bool is_seen = seen.row[o / 320] && column_seen[o % 320];
        ASSERT_EQ(frame[o], is_seen ? full[o] : 0) << "row " << o / 320 << " column " << o % 320;
      }
    }
  }
}

}  // namespace
}  // namespace quib
