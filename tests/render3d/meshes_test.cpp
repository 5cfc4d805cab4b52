/*
 * Checks the mesh records that the 3D scenes draw from: a header with the vertex and face counts,
 * then vertices, faces and vertex normals, packed as 16-bit words. The landscape tests write
 * chosen heights, rebuild the grid and compare vertices, corners and normals with hand-worked
 * values. Small triangle meshes and plain number tables then pin the averaging, the square root
 * and the scaling that the normals pass through. The last tests follow working_mesh from the
 * object to the landscape. The meshes, face_normals and mesh_pointers are global, so a test builds
 * what it reads before checking it.
 */
#include "render3d/meshes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/main_data.h"
#include "core/tables.h"
#include "tests/render3d/show_fixture.h"

namespace quib {
namespace {

// The normals lie behind 961 vertices of 6 bytes and 900 quads of 8 bytes (four corner words
// each).
std::uint8_t* landscape_normals() { return landscape_grid() + 4 + 6 * 961 + 8 * 900; }
std::uint8_t* landscape_quads() { return landscape_grid() + 4 + 6 * 961; }

class LandscapeMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    build_start_up_tables();
    build_meshes();
  }
  // Replaces the stored heights and builds the grid and its normals again.
  void rebuild(const std::uint8_t (&heights)[961]) {
    // The order matters: the grid is made from the stored heights, and the normals from the
    // finished grid. The 4 is the number of corners per face.
    std::memcpy(mesh_data + HEIGHT_MAP_OFFSET, heights, sizeof heights);
    build_landscape();
    set_mesh_pointers(landscape_grid(), 4);
    compute_normals(landscape_grid(), 4);
  }
};

TEST_F(LandscapeMesh, FlatGroundFacesStraightUp) {
  std::uint8_t heights[961];
  std::memset(heights, 40, sizeof heights);
  rebuild(heights);
  for (int f = 0; f < 900; ++f) {
    ASSERT_EQ(face_normals[f][0], 0) << f;
    ASSERT_EQ(face_normals[f][1], 127) << f;  // (0, 256, 0) brought to length 127
    ASSERT_EQ(face_normals[f][2], 0) << f;
  }
  for (int v = 0; v < 961; ++v) {
    const MeshVector n = load_vector(landscape_normals() + 6 * v);
    ASSERT_EQ(n.x, 0) << v;
    // One, two or four equal normals of 127 still average 127, and halving by a shift gives 63, so
    // the border vertices match the inner ones.
    ASSERT_EQ(n.y, 63) << v;
    ASSERT_EQ(n.z, 0) << v;
  }
}

// Vertex 31 x row + column has x = 256 - 16 x column, z = 256 - 16 x row and y = 2 x height - 122.
// Height 95 gives 190 - 122 = 68 and height 0 gives -122; column 30 ends at 256 - 480 = -224.
TEST_F(LandscapeMesh, GridCoordinatesRunFrom256DownTo224) {
  std::uint8_t heights[961] = {};
  heights[0] = 95;
  heights[960] = 0;
  rebuild(heights);
  const std::uint8_t* vertices = landscape_grid() + 4;
  const struct {
    int vertex;
    std::int16_t x, y, z;
  } cases[] = {{0, 256, 68, 256}, {16 * 31 + 16, 0, -122, 0}, {30, -224, -122, 256}, {960, -224, -122, -224}};
  for (const auto& c : cases) {
    const MeshVector v = load_vector(vertices + 6 * c.vertex);
    EXPECT_EQ(v.x, c.x) << c.vertex;
    EXPECT_EQ(v.y, c.y) << c.vertex;
    EXPECT_EQ(v.z, c.z) << c.vertex;
  }
}

TEST_F(LandscapeMesh, TheFirstQuadsNormalComesFromItsFirstThreeCorners) {
  // Corners 0, 31, 32 (and 1, ignored): e1 = (0, 2 (h0 - h31), 16) and
  // e2 = (16, 2 (h0 - h32), 16), so the cross product is
  // (16 (e1.y - e2.y), 256, -16 e1.y) before it is brought to length 127.
  const struct { int h0, h31, h32, h1; } cases[] = {{40, 40, 40, 0}, {90, 10, 50, 95}, {0, 95, 95, 0}, {20, 60, 0, 20}};
  // For {90, 10, 50, 95}, e1.y = 160 and e2.y = 80, so the cross product is (1280, 256, -2560).
  // Its length rounds down to 2873, the factor is 32512 / 2873 = 11, and the normal becomes (55,
  // 11, -110).
  for (const auto& c : cases) {
    std::uint8_t heights[961];
    std::memset(heights, 30, sizeof heights);
    heights[0] = static_cast<std::uint8_t>(c.h0);
    heights[31] = static_cast<std::uint8_t>(c.h31);
    heights[32] = static_cast<std::uint8_t>(c.h32);
    heights[1] = static_cast<std::uint8_t>(c.h1);
    rebuild(heights);
    const int e1y = 2 * (c.h0 - c.h31);
    const int e2y = 2 * (c.h0 - c.h32);
    // Taking the expected value through normalise_127 leaves the corner choice and the cross
    // product as what is tested here; the scaling has its own test with fixed numbers below.
    const MeshVector expected =
        normalise_127({static_cast<std::int16_t>(16 * (e1y - e2y)), 256, static_cast<std::int16_t>(-16 * e1y)});
    EXPECT_EQ(face_normals[0][0], expected.x) << c.h0 << " " << c.h31 << " " << c.h32;
    EXPECT_EQ(face_normals[0][1], expected.y);
    EXPECT_EQ(face_normals[0][2], expected.z);
    // Corners are stored as byte offsets into the vertices, 6 per vertex, so vertex 31 appears as
    // 186.
    const std::int16_t corners[4] = {0, 31 * 6, 32 * 6, 6};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(load_word(landscape_quads() + 2 * k), corners[k]);
  }
}

TEST_F(LandscapeMesh, CornerEdgeAndInnerVerticesBelongToOneTwoAndFourQuads) {
  const struct {
    int vertex, quads;
  } cases[] = {{0, 1},           {30, 1},  {930, 1}, {960, 1},          {15, 2},          {31 * 7, 2},
               {31 * 7 + 30, 2}, {945, 2}, {32, 4},  {31 * 15 + 15, 4}, {31 * 29 + 29, 4}};
  for (const auto& c : cases) {
    int count = 0;
    // Counts the corner words that name the vertex over the whole grid. A wrong row stride or a
    // quad wrapping from column 30 to the next row would change these counts.
    for (int q = 0; q < 900; ++q)
      for (int k = 0; k < 4; ++k) count += load_word(landscape_quads() + 8 * q + 2 * k) == 6 * c.vertex;
    EXPECT_EQ(count, c.quads) << c.vertex;
  }
}

// A tiny record of triangles in the object's layout, for the averaging rule.
struct TinyMesh {
  // Header, 5 vertices, 3 triangles of three corner words, and room for 5 normals that
  // compute_normals fills in.
  std::uint8_t bytes[4 + 6 * 5 + 6 * 3 + 6 * 5] = {};
  explicit TinyMesh(const std::int16_t (&vertices)[5][3], const std::int16_t (&faces)[3][3]) {
    store_word(bytes, 5);
    store_word(bytes + 2, 3);
    for (int v = 0; v < 5; ++v)
      for (int k = 0; k < 3; ++k) store_word(bytes + 4 + 6 * v + 2 * k, vertices[v][k]);
    for (int f = 0; f < 3; ++f)
      for (int k = 0; k < 3; ++k)
        store_word(bytes + 4 + 30 + 6 * f + 2 * k, static_cast<std::int16_t>(6 * faces[f][k]));
  }
  // The normals start at byte 52: 4 of header, 30 of vertices and 18 of faces.
  MeshVector normal(int v) const { return load_vector(bytes + 4 + 30 + 18 + 6 * v); }
};

TEST(VertexNormals, HalfTheAverageOfTheFacesAroundTheVertex) {
  build_start_up_tables();
  // Face 2 (3, 3, 3) is degenerate: a zero normal that still counts. Vertex 4 is
  // on no face.
  const std::int16_t vertices[5][3] = {{0, 0, 0}, {16, 0, 0}, {0, 16, 0}, {0, 0, 16}, {5, 5, 5}};
  // Face 2 names vertex 3 three times but counts once for it: the sum 127 is divided by 2, not by
  // 4.
  const std::int16_t faces[3][3] = {{0, 1, 2}, {0, 3, 1}, {3, 3, 3}};
  TinyMesh mesh(vertices, faces);
  compute_normals(mesh.bytes, 3);
  // Face 0: e1 = (-16, 0, 0), e2 = (0, -16, 0): (0, 0, 256) -> (0, 0, 127).
  // Face 1: e1 = (0, 0, -16), e2 = (-16, 0, 0): (0, 256, 0) -> (0, 127, 0).
  EXPECT_EQ(face_normals[0][2], 127);
  EXPECT_EQ(face_normals[1][1], 127);
  const struct {
    int vertex;
    std::int16_t x, y, z;
  } cases[] = {
      {0, 0, 31, 31},                 // (0 + 127) / 2 = 63, >> 1 = 31
      {1, 0, 31, 31}, {2, 0, 0, 63},  // +127 alone becomes 63
      {3, 0, 31, 0},                  // face 1 and the degenerate face: 127 / 2 = 63, >> 1 = 31
      {4, 0, 0, 0},                   // no face: count taken as 1, the normal 0
  };
  for (const auto& c : cases) {
    const MeshVector n = mesh.normal(c.vertex);
    EXPECT_EQ(n.x, c.x) << c.vertex;
    EXPECT_EQ(n.y, c.y) << c.vertex;
    EXPECT_EQ(n.z, c.z) << c.vertex;
  }
}

TEST(VertexNormals, MinusOneTwentySevenAloneBecomesMinusSixtyFour) {
  build_start_up_tables();
  // Face 0 wound the other way: (0, 0, -256) -> (0, 0, -127); the arithmetic shift of
  // -127 rounds down to -64.
  const std::int16_t vertices[5][3] = {{0, 0, 0}, {16, 0, 0}, {0, 16, 0}, {0, 0, 0}, {0, 0, 0}};
  // The two spare faces name only vertex 4, so they do not dilute the average at vertices 1 and 2,
  // which have face 0 alone.
  const std::int16_t faces[3][3] = {{0, 2, 1}, {4, 4, 4}, {4, 4, 4}};
  TinyMesh mesh(vertices, faces);
  compute_normals(mesh.bytes, 3);
  EXPECT_EQ(face_normals[0][2], -127);
  EXPECT_EQ(mesh.normal(2).z, -64);
  EXPECT_EQ(mesh.normal(1).z, -64);
}

// 46340 squared is 2147395600 and 46341 squared is already above 2147483647, so 46340 is the
// largest root returned. Arguments with the top bit set give 0, which normalise_127 meets when the
// sum of squares grows too large.
TEST(IntSqrt, RoundsDownAndGivesZeroFrom2To31On) {
  const struct {
    std::uint32_t n, root;
  } cases[] = {
      {0, 0},           {1, 1},          {3, 1}, {4, 2}, {15, 3}, {16, 4}, {1u << 30, 32768}, {2147483647u, 46340},
      {2147483648u, 0}, {4294967295u, 0}};
  for (const auto& c : cases) EXPECT_EQ(int_sqrt(c.n), c.root) << c.n;
}

struct NormaliseCase {
  MeshVector in, out;
};

// The factor is f = 127 x 256 / length in whole numbers, and each component's size is multiplied
// by f and shifted right by 8 before its sign returns. Both steps round towards zero, so (3, 4, 0)
// gives 76 and 101, a little short of 127. A length above 32512 makes f zero and the whole normal
// with it.
TEST(Normalise127, BringsNormalsToLength127OrLessWithTheirSigns) {
  static constexpr NormaliseCase cases[] = {
      {{0, 256, 0}, {0, 127, 0}},        {{0, 0, 0}, {0, 0, 0}},
      {{-300, 0, 400}, {-76, 0, 101}},      // length 500: f = 65, 300 x 65 >> 8 = 76
      {{3, 4, 0}, {76, 101, 0}},            // length 5: f = 6502
      {{0, -1000, 0}, {0, -125, 0}},        // f = 32: 32000 >> 8
      {{-32768, 0, 0}, {0, 0, 0}},          // length 32768: f = 32512 / 32768 = 0
      {{30000, 30000, 30000}, {0, 0, 0}}};  // the sum reads negative: int_sqrt gives 0
  for (const auto& c : cases) {
    const MeshVector n = normalise_127(c.in);
    EXPECT_EQ(n.x, c.out.x) << c.in.x << " " << c.in.y << " " << c.in.z;
    EXPECT_EQ(n.y, c.out.y);
    EXPECT_EQ(n.z, c.out.z);
  }
}

TEST(Meshes, SetUpLeavesTheObjectInUseAndRunsAgainFromTheStoredData) {
  build_start_up_tables();
  build_meshes();
  std::uint8_t first[LANDSCAPE_BYTES];
  std::memcpy(first, working_mesh, sizeof first);
  // The counts are read from the header, so the pointer checks hold for whatever size the object
  // has.
  const int nv = load_word(working_mesh);
  const int nf = load_word(working_mesh + 2);
  EXPECT_EQ(mesh_pointers.vertices, working_mesh + 4);
  EXPECT_EQ(mesh_pointers.faces, working_mesh + 4 + 6 * nv);
  EXPECT_EQ(mesh_pointers.normals, working_mesh + 4 + 6 * nv + 6 * nf);
  EXPECT_EQ(mesh_vertex_count(), nv);
  EXPECT_EQ(mesh_face_count(), nf);
  for (int v = 0; v < nv; ++v) {
    // mesh_normal takes a byte offset, as the face corners hold it, not a vertex number.
    const MeshVector n = mesh_normal(static_cast<std::uint16_t>(6 * v));
    for (std::int16_t c : {n.x, n.y, n.z}) {
      // The limits are not symmetric because -127 >> 1 is -64 while 127 >> 1 is 63.
      ASSERT_GE(c, -64) << v;
      ASSERT_LE(c, 63) << v;
    }
  }

  // Spoil both areas; a second start-up puts everything back.
  std::memset(mesh_data, 0x5A, sizeof mesh_data);
  // With working_mesh overwritten too, the comparison below cannot pass on bytes left from the
  // first build.
  std::memset(working_mesh, 0x5A, sizeof working_mesh);
  build_meshes();
  EXPECT_EQ(std::memcmp(first, working_mesh, sizeof first), 0);
  EXPECT_EQ(load_word(landscape_grid()), 961);
  EXPECT_EQ(load_word(landscape_grid() + 2), 900);
}

TEST(Meshes, TheLandscapeReplacesTheObjectWholeForScene4) {
  build_start_up_tables();
  build_meshes();
  use_landscape_mesh();
  EXPECT_EQ(std::memcmp(working_mesh, landscape_grid(), LANDSCAPE_BYTES), 0);
  EXPECT_EQ(mesh_pointers.vertices, working_mesh + 4);
  // 5766 is 6 x 961 bytes of vertices and 7200 is 8 x 900 bytes of quads.
  EXPECT_EQ(mesh_pointers.faces, working_mesh + 4 + 5766);
  EXPECT_EQ(mesh_pointers.normals, working_mesh + 4 + 5766 + 7200);
  EXPECT_EQ(mesh_pointers.normals + 5766, working_mesh + LANDSCAPE_BYTES);  // fills it exactly
  // Quad 899 is row 29, column 29, with first corner 31 x 29 + 29 = 928. Its corner 2 lies one row
  // and one column on, at 960, the last vertex, stored as offset 5760.
  EXPECT_EQ(face_corner(899, 2, 4), 6 * (31 * 29 + 29 + 32));
}

}  // namespace
}  // namespace quib
