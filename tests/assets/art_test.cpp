// The embedded art against the figures the program relies on: the picture's colours,
// the font's values and narrow glyphs, the object's record, closed surfaces and
// 16-bit face normals, the height range, and the caption table's layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/assets.h"

namespace {

// ---- picture ----

TEST(Picture, UsesOnlyBlackAndRampColours9To42) {
  // Collecting the distinct values first means a stray colour is reported once, not once for every
  // pixel that has it.
  std::set<int> used(std::begin(assets::picture), std::end(assets::picture));
  for (int c : used) {
    EXPECT_TRUE(c == 0 || (c >= 9 && c <= 42)) << "colour " << c;
  }
  EXPECT_TRUE(used.count(0)) << "the silhouettes are drawn in colour 0";
}

TEST(Picture, ObjectTextureCutHasLightToReflect) {
  // Rows 68..131, columns 96..223 are what the object's normals can reach.
  std::set<int> used;
  // 64 rows of 128 pixels, with 320 bytes to a picture row: the cut begins at byte 68 * 320 + 96 =
  // 21856.
  for (int y = 68; y < 132; ++y) {
    for (int x = 96; x < 224; ++x) {
      used.insert(assets::picture[static_cast<std::size_t>(y * 320 + x)]);
    }
  }
  EXPECT_GE(used.size(), 20u);
}

// ---- font ----

constexpr int GLYPH_W = 15;
constexpr int GLYPH_H = 17;
constexpr int BACKGROUND = 32;

// No index is checked. Glyphs lie GLYPH_BYTES apart and the rows inside one GLYPH_W apart, so row
// 2, column 3 is byte 33 of its glyph.
int font_at(int glyph, int row, int col) {
  return assets::font[static_cast<std::size_t>(glyph) * assets::GLYPH_BYTES +
                      static_cast<std::size_t>(row * GLYPH_W + col)];
}

TEST(Font, ValuesAreBackgroundOrInk) {
  for (std::uint8_t v : assets::font) {
    ASSERT_GE(v, 32);
    ASSERT_LE(v, 63);
  }
}

TEST(Font, EveryCharacterGlyphHasInkAndTheBlankHasNone) {
  for (int g = 0; g < 30; ++g) {
    int ink = 0;
    for (int r = 0; r < GLYPH_H; ++r) {
      for (int c = 0; c < GLYPH_W; ++c) {
        ink += font_at(g, r, c) != BACKGROUND ? 1 : 0;
      }
    }
    if (g == 29) {
      EXPECT_EQ(ink, 0) << "glyph 29 is the blank";
    } else {
      // At least five ink pixels, so that a stray dot does not pass for a character.
      EXPECT_GT(ink, 4) << "glyph " << g;
    }
  }
}

TEST(Font, NarrowGlyphsKeepToTheLeftHalf) {
  // After I, J and L the writer steps back 15 screen pixels (7.5 font pixels).
  for (int g : {8, 9, 11}) {
    for (int r = 0; r < GLYPH_H; ++r) {
      // Columns 0 to 7 may hold ink; from column 8 on it would reach into the place of the next
      // character, which starts 7.5 font pixels along.
      for (int c = 8; c < GLYPH_W; ++c) {
        EXPECT_EQ(font_at(g, r, c), BACKGROUND) << "glyph " << g << " row " << r << " column " << c;
      }
    }
  }
}

// ---- object mesh ----

struct Mesh {
  // Counts as the record's header states them; v and corner can hold fewer entries if the bytes
  // run out.
  int nv = 0;
  int nf = 0;
  std::vector<std::array<std::int32_t, 3>> v;
  std::vector<std::array<int, 3>> corner;  // raw stored corner words
};

// Low byte first and sign-extended: the bytes 18 FC give 0xFC18, which is -1000.
int word(std::size_t offset) {
  return static_cast<std::int16_t>(assets::object_mesh[offset] | (assets::object_mesh[offset + 1] << 8));
}

Mesh object() {
  Mesh m;
  // The cast to unsigned undoes word()'s sign extension, so a count from 32768 up does not turn
  // negative.
  m.nv = static_cast<std::uint16_t>(word(0));
  m.nf = static_cast<std::uint16_t>(word(2));
  std::size_t o = 4;
  // The offset o runs on from the vertices into the faces. The bound on it keeps a wrong count
  // from reading past the array; the size check in RecordCountsAndCorners then fails.
  for (int i = 0; i < m.nv && o + 6 <= assets::OBJECT_MESH_BYTES; ++i, o += 6) {
    m.v.push_back({word(o), word(o + 2), word(o + 4)});
  }
  for (int i = 0; i < m.nf && o + 6 <= assets::OBJECT_MESH_BYTES; ++i, o += 6) {
    m.corner.push_back({word(o), word(o + 2), word(o + 4)});
  }
  return m;
}

TEST(ObjectMesh, RecordCountsAndCorners) {
  const Mesh m = object();
  EXPECT_EQ(m.nv, 343);
  EXPECT_EQ(m.nf, 670);
  ASSERT_EQ(4u + 6u * m.v.size() + 6u * m.corner.size(), assets::OBJECT_MESH_BYTES);
  for (const auto& t : m.corner) {
    for (int c : t) {
      // A corner is stored as the vertex number times 6, the size of a vertex record, so vertex
      // 342, the last, is 2052. The other mesh tests divide by 6 and index with the result
      // unchecked.
      EXPECT_EQ(c % 6, 0);
      EXPECT_GE(c, 0);
      EXPECT_LT(c, 6 * 343);
    }
  }
}

TEST(ObjectMesh, VerticesWithin1560OfTheOrigin) {
  // Looping over a member of the returned Mesh keeps the whole temporary alive until the loop
  // ends.
  for (const auto& p : object().v) {
    const std::int64_t d2 = std::int64_t{p[0]} * p[0] + std::int64_t{p[1]} * p[1] + std::int64_t{p[2]} * p[2];
    EXPECT_LE(d2, 1560 * 1560);
  }
}

TEST(ObjectMesh, ClosedWithEveryEdgeSharedInOppositeDirections) {
  std::map<std::pair<int, int>, int> directed;
  for (const auto& t : object().corner) {
    for (int k = 0; k < 3; ++k) {
      // A face with corners 0, 1, 2 adds the edges 0-1, 1-2 and 2-0. Its neighbour across 0-1 must
      // run 1-0, so a repeated direction means a flipped face or a third face on that edge.
      ++directed[{t[k] / 6, t[(k + 1) % 3] / 6}];
    }
  }
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
  }
}

TEST(ObjectMesh, FrontFacesWindOutwards) {
  // With outward normals (P1 - P0) x (P2 - P0) the signed volume of each closed piece is
  // positive; the back-face test then keeps the faces turned toward the viewer.
  const Mesh m = object();
  // Vertices joined by faces are gathered into pieces: each entry points towards its piece's
  // representative, and a vertex that points to itself is one.
  std::vector<int> piece(static_cast<std::size_t>(m.nv));
  for (int i = 0; i < m.nv; ++i) {
    piece[static_cast<std::size_t>(i)] = i;
  }
  auto root = [&piece](int i) {
    while (piece[static_cast<std::size_t>(i)] != i) {
      i = piece[static_cast<std::size_t>(i)];
    }
    return i;
  };
  for (const auto& t : m.corner) {
    // Roots are linked, not the vertices themselves, so that whole pieces merge. If both corners
    // already share a root, it is just set to itself again.
    piece[static_cast<std::size_t>(root(t[1] / 6))] = root(t[0] / 6);
    piece[static_cast<std::size_t>(root(t[2] / 6))] = root(t[0] / 6);
  }
  std::map<int, std::int64_t> volume;
  for (const auto& t : m.corner) {
    const auto& a = m.v[static_cast<std::size_t>(t[0] / 6)];
    const auto& b = m.v[static_cast<std::size_t>(t[1] / 6)];
    const auto& c = m.v[static_cast<std::size_t>(t[2] / 6)];
    // The sum of P0 . (P1 x P2) over a closed surface is six times its signed volume, wherever the
    // origin lies. Coordinates near 1560 give products near 3.8 * 10^9, too big for 32 bits. All
    // joins are done by now, so each root is a lasting key.
    volume[root(t[0] / 6)] += std::int64_t{a[0]} * (std::int64_t{b[1]} * c[2] - std::int64_t{b[2]} * c[1]) -
                              std::int64_t{a[1]} * (std::int64_t{b[0]} * c[2] - std::int64_t{b[2]} * c[0]) +
                              std::int64_t{a[2]} * (std::int64_t{b[0]} * c[1] - std::int64_t{b[1]} * c[0]);
  }
  EXPECT_EQ(volume.size(), 7u) << "three rings and four balls";
  for (const auto& [r, v] : volume) {
    EXPECT_GT(v, 0) << "piece of vertex " << r;
  }
}

TEST(ObjectMesh, NoFaceNormalWrapsOrVanishesIn16Bits) {
  // Start-up takes (P0 - P1) x (P0 - P2) with 16-bit products and differences, then
  // scales it by 0x7F00 / length, with a square root that gives 0 from 2^31 on: a
  // component beyond 16 bits wraps, and a length above 32512 makes the factor 0.
  int wrapped = 0;
  int zero = 0;
  const Mesh m = object();
  for (const auto& t : m.corner) {
    const auto& p0 = m.v[static_cast<std::size_t>(t[0] / 6)];
    const auto& p1 = m.v[static_cast<std::size_t>(t[1] / 6)];
    const auto& p2 = m.v[static_cast<std::size_t>(t[2] / 6)];
    std::int64_t e1[3], e2[3];
    for (int i = 0; i < 3; ++i) {
      e1[i] = p0[i] - p1[i];
      e2[i] = p0[i] - p2[i];
    }
    const std::int64_t n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
    std::int64_t s2 = 0;
    bool wraps = false;
    for (std::int64_t c : n) {
      // A component that changes when cut to 16 bits has wrapped: 40000 would come back as -25536.
      wraps = wraps || c != static_cast<std::int16_t>(c);
      s2 += c * c;
    }
    wrapped += wraps ? 1 : 0;
    std::int64_t length = 0;
    // Counts up to the whole part of the square root, free of floating-point rounding: s2 = 8
    // gives 2.
    while ((length + 1) * (length + 1) <= s2) {
      ++length;
    }
    // Wrapped faces are left out here, so each bad face enters one tally only. A sum of 0 means a
    // triangle without area.
    zero += (!wraps && (s2 == 0 || s2 >= (std::int64_t{1} << 31) || length > 32512)) ? 1 : 0;
  }
  EXPECT_EQ(wrapped, 0);
  EXPECT_EQ(zero, 0);
}

// ---- height map ----

TEST(HeightMap, HeightsWithin0To95WithHillsAndValleys) {
  // Starting from the opposite extremes lets the first height set both. Bytes are unsigned, so
  // only the upper limit needs a check below.
  int lo = 255;
  int hi = 0;
  for (std::uint8_t h : assets::height_map) {
    lo = std::min(lo, int{h});
    hi = std::max(hi, int{h});
  }
  EXPECT_LE(hi, 95);
  EXPECT_GE(hi - lo, 48) << "the landscape should not be flat";
}

// ---- captions ----

TEST(Captions, OnlyCharactersTheFontHas) {
  static_assert(assets::CAPTION_TABLE_BYTES == 394);
  // Even a terminating zero would fail here: the table is bare text, its cells found by offset and
  // width alone.
  for (char c : assets::caption_table) {
    EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == ' ' || c == '.' || c == ',' || c == '!') << "'" << c << "'";
  }
}

TEST(Captions, FixedCells) {
  struct Cell {
    std::size_t offset;
    const char* text;
  };
  // Groups start at 0 (8 x 9), 72 (7 x 9), 135 (8 x 9) and 207 (17 x 11).
  const Cell cells[] = {
      {72 + 4 * 9, " MORVANE "}, {72 + 5 * 9, "PRESENTS "},      {72 + 6 * 9, " R O D O "},
      {207, "WHASSUP    "},      {207 + 16 * 11, "THANK YOU. "},
  };
  for (const Cell& c : cells) {
    // The length comes from the expected text, whose padding spaces therefore count as part of the
    // cell.
    EXPECT_EQ(std::string(assets::caption_table + c.offset, std::strlen(c.text)), c.text);
  }
}

TEST(Captions, EveryWrittenCellHasText) {
  struct Group {
    std::size_t start;
    int cells;
    int width;
  };
  // The four groups fill the table without gaps: 72 + 63 + 72 + 187 = 394 bytes.
  for (const Group& g : {Group{0, 8, 9}, Group{72, 7, 9}, Group{135, 8, 9}, Group{207, 17, 11}}) {
    for (int c = 0; c < g.cells; ++c) {
      const std::string cell(assets::caption_table + g.start + static_cast<std::size_t>(c * g.width),
                             static_cast<std::size_t>(g.width));
      EXPECT_NE(cell.find_first_not_of(' '), std::string::npos) << "group at " << g.start << " cell " << c;
    }
  }
}

}  // namespace
