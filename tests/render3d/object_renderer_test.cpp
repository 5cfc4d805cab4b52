#include "render3d/object_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "render3d/meshes.h"
#include "render3d/polygon_fill.h"
#include "tests/render3d/show_fixture.h"

namespace quib {
namespace {

TEST(SortFaces, DrawsFromTheLargestKeyAndSplitsEqualKeysAsThePartitionLeavesThem) {
  const struct {
    std::vector<std::int16_t> keys;
    std::vector<std::uint16_t> order;
  } cases[] = {
      {{5, 5, 3}, {1, 0, 2}},
      {{7, 7, 7}, {2, 1, 0}},
      {{1, 2, 3, 4}, {3, 2, 1, 0}},
      {{-3, 300, -32768, 32767, 0}, {3, 1, 4, 0, 2}},  // signed keys
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.keys.size());
    for (int f = 0; f < n; ++f) {
      depth_key[f] = c.keys[static_cast<std::size_t>(f)];
      face_order[f] = static_cast<std::uint16_t>(f);
    }
    sort_faces(0, n - 1);
    EXPECT_EQ(std::vector<std::uint16_t>(face_order, face_order + n), c.order) << c.keys[0];
  }
}

TEST(SortFaces, ManyFacesComeOutLargestFirst) {
  for (int f = 0; f < 670; ++f) {
    depth_key[f] = static_cast<std::int16_t>((f * 7919) % 1001 - 500);
    face_order[f] = static_cast<std::uint16_t>(f);
  }
  sort_faces(0, 669);
  for (int p = 1; p < 670; ++p) ASSERT_GE(depth_key[face_order[p - 1]], depth_key[face_order[p]]) << p;
}

// The sort as the description gives it: Hoare's partition of face_order by depth_key,
// largest first, recursing into lo..j and j + 1..hi, or into i..hi.
void reference_sort(std::vector<std::uint16_t>& order, const std::vector<std::int16_t>& keys, int lo, int hi) {
  const std::int16_t pivot = keys[order[static_cast<std::size_t>((lo + hi) / 2)]];
  int i = lo, j = hi;
  const auto key = [&](int p) { return keys[order[static_cast<std::size_t>(p)]]; };
  do {
    while (key(i) > pivot) ++i;
    while (pivot > key(j)) --j;
    if (i <= j) std::swap(order[static_cast<std::size_t>(i++)], order[static_cast<std::size_t>(j--)]);
  } while (i <= j);
  if (lo < j) {
    reference_sort(order, keys, lo, j);
    if (j < hi) reference_sort(order, keys, j + 1, hi);
  } else if (lo < hi) {
    reference_sort(order, keys, i, hi);
  }
}

// Faces 0..n-1 with these keys, in order, through sort_faces and through the
// plain recursive sort.
struct SortedBoth {
  std::vector<std::uint16_t> by_sort_faces, by_reference;
};
SortedBoth sort_both_ways(const std::vector<std::int16_t>& keys) {
  const int n = static_cast<int>(keys.size());
  std::vector<std::uint16_t> expected(keys.size());
  for (int f = 0; f < n; ++f) {
    expected[static_cast<std::size_t>(f)] = static_cast<std::uint16_t>(f);
    face_order[f] = static_cast<std::uint16_t>(f);
    depth_key[f] = keys[static_cast<std::size_t>(f)];
  }
  reference_sort(expected, keys, 0, n - 1);
  sort_faces(0, n - 1);
  return {std::vector<std::uint16_t>(face_order, face_order + n), expected};
}

// The sizes around 64, where a scan's stops run past its first block, and the
// largest list, whose scans read up to the array's ends.
TEST(SortFaces, GivesTheOrderOfThePlainRecursiveSort) {
  std::uint32_t seed = 4242;
  for (int n : {1, 2, 3, 4, 5, 8, 13, 31, 33, 63, 64, 65, 97, 128, 129, 670, 1200}) {
    // Spread 0: only the keys at the ends of the 16-bit range and around 0.
    for (int spread : {0, 1, 2, 5, 1000}) {
      for (int round = 0; round < 20; ++round) {
        std::vector<std::int16_t> keys(static_cast<std::size_t>(n));
        const std::int16_t extremes[] = {-32768, -32767, -1, 0, 1, 32766, 32767};
        for (std::int16_t& k : keys) {
          seed = seed * 1103515245u + 12345u;
          k = spread == 0 ? extremes[(seed >> 16) % 7]
                          : static_cast<std::int16_t>(static_cast<int>(seed >> 16) % (2 * spread + 1) - spread);
        }
        const SortedBoth sorted = sort_both_ways(keys);
        ASSERT_EQ(sorted.by_sort_faces, sorted.by_reference) << n << " faces, spread " << spread;
      }
    }
  }
}

// Ranges of a few faces are sorted from a table of rank patterns: every way three
// to six keys can compare (each key one of n values) gives the recursive sort's order.
TEST(SortFaces, EveryOrderOfAFewKeysGivesThePlainSortsOrder) {
  for (int n = 3; n <= 6; ++n) {
    int patterns = 1;
    for (int k = 0; k < n; ++k) patterns *= n;
    for (int pattern = 0; pattern < patterns; ++pattern) {
      std::vector<std::int16_t> keys(static_cast<std::size_t>(n));
      for (int k = 0, rest = pattern; k < n; ++k, rest /= n)
        keys[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(rest % n * 1000 - 2000);
      const SortedBoth sorted = sort_both_ways(keys);
      ASSERT_EQ(sorted.by_sort_faces, sorted.by_reference) << n << " faces, pattern " << pattern;
    }
  }
}

class ObjectRenderer : public ShowFixture {
 protected:
  // One triangle, counter-clockwise on the screen, all three corners with `normal`.
  void one_triangle(MeshVector normal) {
    std::memset(working_mesh, 0, sizeof working_mesh);
    store_word(working_mesh, 3);
    store_word(working_mesh + 2, 1);
    const std::int16_t vertices[3][3] = {{-600, -600, 0}, {-600, 600, 0}, {600, 600, 0}};
    for (int v = 0; v < 3; ++v)
      for (int k = 0; k < 3; ++k) store_word(working_mesh + 4 + 6 * v + 2 * k, vertices[v][k]);
    for (int k = 0; k < 3; ++k) store_word(working_mesh + 22 + 2 * k, static_cast<std::int16_t>(6 * k));
    for (int v = 0; v < 3; ++v) {
      std::uint8_t* n = working_mesh + 28 + 6 * v;
      store_word(n, normal.x);
      store_word(n + 2, normal.y);
      store_word(n + 4, normal.z);
    }
    set_mesh_pointers(working_mesh, 3);
  }
};

TEST_F(ObjectRenderer, ZeroAnglesMapTheNormalToItsTexel) {
  for (int i = 0; i < TEXTURE_ROWS * TEXTURE_STRIDE; ++i) texture[i] = static_cast<std::uint8_t>(1 + i % 250);
  const struct {
    MeshVector normal;
    NormalCoords rotated;
    int row, column;
  } cases[] = {
      {{0, 63, 0}, {0, 62}, 95, 64},   // fm(16382, 63) = 62: u = 64, v = 190
      {{-64, 0, 0}, {-64, 0}, 64, 0},  // u = 0, v = 128
  };
  for (const auto& c : cases) {
    one_triangle(c.normal);
    std::vector<std::uint8_t> frame(64000, 0);
    render_object(frame.data());
    EXPECT_EQ(normal_coords[0].first, c.rotated.first);
    EXPECT_EQ(normal_coords[0].second, c.rotated.second);
    int drawn = 0;
    for (std::uint8_t p : frame) {
      if (p == 0) continue;
      ++drawn;
      ASSERT_EQ(p, texture[c.row * TEXTURE_STRIDE + c.column]);
    }
    EXPECT_GT(drawn, 5000);  // about 178 x 178 / 2 pixels around the centre
  }
}

TEST_F(ObjectRenderer, TheObjectReflectsOnlyTheMiddleOfTheTexture) {
  // Texels outside columns 0..127 and rows 32..96 are marked; no frame of the turning
  // object, near or far, may show one.
  constexpr std::uint8_t OUTSIDE = 255;
  for (int r = 0; r < TEXTURE_ROWS; ++r)
    for (int c = 0; c < TEXTURE_STRIDE; ++c)
      texture[r * TEXTURE_STRIDE + c] =
          (c < 128 && r >= 32 && r <= 96) ? static_cast<std::uint8_t>(1 + c % 60) : OUTSIDE;
  MainData& m = main_data;
  int frames_with_object = 0;
  for (std::int16_t depth : {std::int16_t{-2400}, std::int16_t{-13400}}) {
    m.scale_depth = depth;
    for (int step = 0; step < 240; step += 3) {
      m.object_angle_x = static_cast<std::int16_t>(6 * step % 1438);
      m.object_angle_y = static_cast<std::int16_t>(2 * step % 1438);
      m.object_angle_z = static_cast<std::int16_t>(4 * step % 1438);
      m.centre_x = 96;
      m.centre_y = 75;
      std::vector<std::uint8_t> frame(64000, 0);
      render_object(frame.data());
      int drawn = 0;
      for (std::uint8_t p : frame) {
        ASSERT_NE(p, OUTSIDE) << depth << " " << step;
        drawn += p != 0;
      }
      frames_with_object += drawn > 1000;
    }
  }
  EXPECT_EQ(frames_with_object, 160);
}

TEST_F(ObjectRenderer, TurnsBySixTwoAndFourPerStepAndWrapsOnce) {
  MainData& m = main_data;
  const struct {
    std::int16_t x, y, z;
    std::uint16_t steps;
    std::int16_t ex, ey, ez;
  } cases[] = {
      {0, 0, 0, 1, 6, 2, 4},
      {1436, 1438, 1436, 1, 4, 2, 2},  // 1442 - 1438, 1440 - 1438
      {1000, 0, 0, 100, 1000 + 600 - 1438, 200, 400},
  };
  for (const auto& c : cases) {
    m.object_angle_x = c.x;
    m.object_angle_y = c.y;
    m.object_angle_z = c.z;
    turn_object(c.steps);
    EXPECT_EQ(m.object_angle_x, c.ex);
    EXPECT_EQ(m.object_angle_y, c.ey);
    EXPECT_EQ(m.object_angle_z, c.ez);
  }
}

}  // namespace
}  // namespace quib
