// mesh_preview: draws the committed object the way scenes 2 and 3 show it, reflecting
// the texture cut from the committed picture, on a contact sheet of rotations (top
// row: scene 2's size and centre; bottom row: the object receded to scene 3's depth).
//
//   mesh_preview sheet.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numeric>
#include <vector>

#include "artkit/png_writer.h"
#include "assets/assets.h"
#include "mesh/face_normals16.h"
#include "mesh/mesh_figures.h"
#include "mesh/program_transform.h"

namespace {

using meshtool::ProgramTransform;

// One cell of the contact sheet. ax, ay and az are rotation angles from 0 to 1439, the range the
// sine table covers; e sets the size through project, and cx, cy is where the object's origin
// lands on the screen.
struct View {
  int ax, ay, az, e, cx, cy;
};

// Texture: 128 x 128 texels from the stored picture at row 36, column 96.
std::uint8_t texel(int row, int col) {
  // Clamping is needed because u can leave the texture: a normal component of 100 gives u = 164,
  // which is held at column 127. Such pixels repeat the edge texel instead of reading the
  // neighbouring part of the picture.
  row = std::clamp(row, 0, 127);
  col = std::clamp(col, 0, 127);
  return assets::picture[static_cast<std::size_t>((36 + row) * 320 + 96 + col)];
}

// Paints far triangles first and lets nearer ones overwrite them, so there is no depth buffer.
// Texture coordinates come from the rotated vertex normals, not from positions, which makes the
// texture look like a reflection that stays put while the object turns. normals must hold an entry
// for each vertex.
void draw(const meshtool::Mesh& mesh, const std::vector<std::array<std::int16_t, 3>>& normals, const View& view,
          std::vector<std::uint8_t>& frame) {
  const ProgramTransform transform;
  const auto m = transform.rotation(view.ax, view.ay, view.az);
  std::vector<std::array<double, 4>> corner(mesh.vertices.size());  // sx, sy, u, row
  std::vector<int> depth(mesh.vertices.size());
  for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
    // The transform works on 16-bit words, so coordinates must fit in them; larger ones would wrap
    // here.
    const std::array<std::int16_t, 3> p = {static_cast<std::int16_t>(mesh.vertices[v][0]),
                                           static_cast<std::int16_t>(mesh.vertices[v][1]),
                                           static_cast<std::int16_t>(mesh.vertices[v][2])};
    const auto r = ProgramTransform::rotate(m, p);
    // With e = -2400 the divisor is 420 + 2400 = 2820, so a point at x = 1000, z = 0 lands 148
    // pixels from the centre. With e = -13400 the divisor is 13820 and the same point lands 30
    // pixels away.
    const auto s = ProgramTransform::project(r, 420, view.e, view.cx, view.cy);
    const auto n = ProgramTransform::rotate(m, normals[v]);
    // A normal facing straight along the depth axis has n[0] = n[1] = 0 and picks the middle
    // texel, (64, 64). The vertical component is halved, so rows cover the whole normal range
    // where columns do not.
    corner[v] = {double(s[0]), double(s[1]), n[0] + 64.0, n[1] / 2.0 + 64.0};
    depth[v] = r[2];
  }
  std::vector<int> order(mesh.triangles.size());
  std::iota(order.begin(), order.end(), 0);
  // Larger z projects smaller and is therefore farther, so descending order draws back to front.
  // The sum of three depths ranks triangles as their mean would, without a division; ties keep the
  // mesh order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const auto& ta = mesh.triangles[static_cast<std::size_t>(a)];
    const auto& tb = mesh.triangles[static_cast<std::size_t>(b)];
    return depth[ta[0]] + depth[ta[1]] + depth[ta[2]] > depth[tb[0]] + depth[tb[1]] + depth[tb[2]];
  });
  for (int f : order) {
    const auto& t = mesh.triangles[static_cast<std::size_t>(f)];
    const auto& a = corner[t[0]];
    const auto& b = corner[t[1]];
    const auto& c = corner[t[2]];
    // Twice the signed area on the screen, with the same sign convention as the back-face test in
    // screen_sizes. Skipping zero as well as negative values also protects the divisions by area
    // below.
    const double area = (c[1] - b[1]) * (a[0] - b[0]) - (c[0] - b[0]) * (a[1] - b[1]);
    if (area <= 0) {
      continue;
    }
    // The bounding box is cut to the 320 x 200 frame; for a triangle wholly outside it the lower
    // bound passes the upper one and the loops do not run.
    const int x0 = std::max(0, int(std::floor(std::min({a[0], b[0], c[0]}))));
    const int x1 = std::min(319, int(std::ceil(std::max({a[0], b[0], c[0]}))));
    const int y0 = std::max(0, int(std::floor(std::min({a[1], b[1], c[1]}))));
    const int y1 = std::min(199, int(std::ceil(std::max({a[1], b[1], c[1]}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // Weights of the three corners at the pixel's centre: wa is 1 at a and 0 along the edge
        // from b to c. A centre exactly on an edge counts as inside, so neighbouring triangles
        // leave no gap between them.
        const double wa = ((c[1] - b[1]) * (px - b[0]) - (c[0] - b[0]) * (py - b[1])) / area;
        const double wb = ((a[1] - c[1]) * (px - c[0]) - (a[0] - c[0]) * (py - c[1])) / area;
        const double wc = 1.0 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) {
          continue;
        }
        const double u = wa * a[2] + wb * b[2] + wc * c[2];
        const double r = wa * a[3] + wb * b[3] + wc * c[3];
        frame[static_cast<std::size_t>(y * 320 + x)] = texel(int(r), int(u));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mesh_preview <sheet.png>\n");
    return 2;
  }
  try {
    const auto mesh = meshtool::parse_mesh_record(assets::object_mesh, assets::OBJECT_MESH_BYTES);
    const auto normals = meshtool::vertex_normals(mesh);
    // The last view uses -6000, a size between the two scenes: its divisor of 6420 draws the
    // object at about 0.44 of the top row's scale, against 0.20 for the other views in the bottom
    // row.
    const View views[] = {{0, 0, 0, -2400, 96, 75},           {300, 200, 100, -2400, 96, 75},
                          {600, 420, 260, -2400, 96, 75},     {900, 700, 500, -2400, 96, 75},
                          {120, 500, 900, -13400, 160, 100},  {700, 100, 300, -13400, 160, 100},
                          {400, 900, 1200, -13400, 160, 100}, {1000, 1300, 640, -6000, 160, 100}};
    const int columns = 4;
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(320 * columns * 200 * 2), 0);
    for (int i = 0; i < 8; ++i) {
      // Each view starts from a fresh frame, and pixels that no triangle covers keep index 47.
      std::vector<std::uint8_t> frame(64000, 47);
      draw(mesh, normals, views[i], frame);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          // The view number gives the cell: i = 5 goes to row 1, column 1, so its pixels start at
          // x = 320, y = 200 of the 1280 x 400 sheet.
          sheet[static_cast<std::size_t>((y + 200 * (i / columns)) * 320 * columns + x + 320 * (i % columns))] =
              frame[static_cast<std::size_t>(y * 320 + x)];
        }
      }
    }
    // Mode 13h pixels are 1.2 times taller than wide: 2 x 2 here, close enough for a look.
    artkit::write_png(argv[1], 320 * columns * 2, 400 * 2, artkit::indexed_to_rgb(sheet, 320 * columns, 400, 2, 2));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mesh_preview: %s\n", e.what());
    return 1;
  }
  return 0;
}
