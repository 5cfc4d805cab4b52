#include "fx2d/quad_tracer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace quib {
namespace {

struct Point {
  int x, y;
};

// The rows an edge leaves behind: each touched row's (left, right).
struct Row {
  int y, left, right;
};

void expect_rows(const std::vector<Row>& rows) {
  std::array<bool, SPAN_ROWS> listed{};
  for (const Row& r : rows) {
    listed[r.y] = true;
    EXPECT_EQ(span_table[r.y].left, r.left) << "row " << r.y;
    EXPECT_EQ(span_table[r.y].right, r.right) << "row " << r.y;
  }
  for (int y = 0; y < SPAN_ROWS; ++y)
    if (!listed[y]) {
      EXPECT_EQ(span_table[y].left, 16447) << "row " << y;
      EXPECT_EQ(span_table[y].right, 1) << "row " << y;
    }
}

TEST(TraceEdge, RecordsEveryPointBothEndsIncluded) {
  struct Case {
    const char* name;
    Point from, to;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"horizontal", {10, 5}, {20, 5}, {{5, 10, 20}}},
      // A row whose only point is at x = 0 keeps right = 1 from the reset, as it
      // never compares below a traced x (intended; scene 1 never reaches column 0).
      {"45 degrees", {0, 0}, {3, 3}, {{0, 0, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
      // x-major, e = 0, -4, 0, -4, 0: ties step diagonally.
      {"tie forwards", {0, 0}, {4, 2}, {{0, 0, 1}, {1, 1, 2}, {2, 3, 4}}},
      // The other way round the ties take other pixels: row 1 gets 2..3, not 1..2.
      {"tie backwards", {4, 2}, {0, 0}, {{2, 4, 4}, {1, 2, 3}, {0, 0, 1}}},
      // y-major: one point per row.
      {"steep", {5, 10}, {3, 14}, {{10, 5, 5}, {11, 4, 4}, {12, 4, 4}, {13, 3, 3}, {14, 3, 3}}},
      {"steep backwards", {3, 14}, {5, 10}, {{14, 3, 3}, {13, 4, 4}, {12, 4, 4}, {11, 5, 5}, {10, 5, 5}}},
      {"zero length", {7, 9}, {7, 9}, {{9, 7, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_span_table();
    trace_edge(static_cast<std::int16_t>(c.from.x), static_cast<std::int16_t>(c.from.y),
               static_cast<std::int16_t>(c.to.x), static_cast<std::int16_t>(c.to.y));
    expect_rows(c.rows);
  }
}

TEST(DarkenSpan, APackedGroupCarriesIntoItsRightNeighbour) {
  std::vector<std::uint8_t> frame(65536, 0);
  const std::uint8_t start[8] = {0, 10, 10, 10, 0, 10, 10, 10};
  std::copy(start, start + 8, frame.begin() + 100);
  darken_span(frame.data(), 100, 4);  // one group
  darken_span(frame.data(), 104, 3);  // one at a time
  darken_span(frame.data(), 107, 1);
  const std::uint8_t expected[8] = {124, 6, 7, 7, 124, 6, 6, 6};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(frame[100 + k], expected[k]) << k;
  EXPECT_EQ(frame[99], 0);
  EXPECT_EQ(frame[108], 0);
}

TEST(DarkenSpan, ValuesCycleDownwardsThroughZeroToOneTwentySeven) {
  std::vector<std::uint8_t> frame(65536, 0);
  for (int v = 0; v < 256; ++v) frame[v] = static_cast<std::uint8_t>(v);
  darken_span(frame.data(), 0, 256);
  for (int v = 0; v < 256; ++v) {
    // In a group, a byte that wrapped (value 4 or more) carries into the next byte.
    const bool carried = v % 4 != 0 && (v - 1) >= 4;
    EXPECT_EQ(frame[v], (v + 252 + (carried ? 1 : 0)) % 256 % 128) << v;
  }
}

TEST(QuadFill, DarkensEveryRowBetweenTheCornersIncludingSinglePoints) {
  std::vector<std::uint8_t> frame(65536, 40);
  // A diamond: its top and bottom rows hold one traced point each.
  const SquareCorner corners[4] = {{50, 10}, {60, 20}, {50, 30}, {40, 20}};
  quad_fill(corners, frame.data());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int half = y < 10 || y > 30 ? -1 : 10 - std::abs(y - 20);
      int expected = 40;
      if (half >= 0 && std::abs(x - 50) <= half) {
        // Groups of four from the left end; 40 wraps past 255, so the pixel to its
        // right in a group loses only 3. The last n mod 4 pixels go one by one.
        const int i = x - (50 - half);
        const int grouped = (2 * half + 1) / 4 * 4;
        expected = i < grouped && i % 4 != 0 ? 37 : 36;
      }
      ASSERT_EQ(frame[y * 320 + x], expected) << x << "," << y;
    }
  EXPECT_EQ(span_table[10].left, 50);
  EXPECT_EQ(span_table[10].right, 50);
  EXPECT_EQ(span_table[9].left, 16447);  // rows outside the quad stay untouched
  EXPECT_EQ(span_table[31].right, 1);
}

}  // namespace
}  // namespace quib
