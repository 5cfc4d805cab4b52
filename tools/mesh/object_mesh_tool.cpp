// object_mesh_tool: builds the object (rings and balls described in a text file) and
// writes it as the mesh record of assets/generated/object_mesh.cpp.
//
//   object_mesh_tool assets/src/mesh/object.txt assets/generated/object_mesh.cpp
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "artkit/generated_source.h"
#include "assets/assets.h"
#include "mesh/face_normals16.h"
#include "mesh/mesh_figures.h"
#include "mesh/object_source.h"

namespace {

using meshtool::Mesh;

// The failure message and the notes written into the generated source spell out these two counts
// again, so all of them must change together.
constexpr int OBJECT_VERTICES = 343;
constexpr int OBJECT_FACES = 670;
// Checked against vertex_extent before anything is written; the failure message repeats the
// number.
constexpr double MAX_EXTENT = 1560.0;

// Ends the run through the handler in main, which prints the message and returns 1. The checks
// that use it come before the output is written, so a rejected object leaves the existing
// generated file alone.
void fail(const std::string& message) { throw std::runtime_error(message); }

// How far apart the pieces are: rings from rings and balls from everything, measured
// between surfaces (negative means they cut into each other).
void report_clearances(const meshtool::ObjectSource& src) {
  const double pi = 3.14159265358979323846;
  for (std::size_t i = 0; i < src.rings.size(); ++i) {
    for (std::size_t j = i + 1; j < src.rings.size(); ++j) {
      double best = 1e30;
      const auto& r = src.rings[i];
      // Walks 2000 points of ring i's centre line and asks for the distance of each to ring j's.
      // Both curves are sampled, so the result can be slightly larger than the true gap but not
      // smaller, apart from rounding.
      for (int k = 0; k < 2000; ++k) {
        const double t = 2.0 * pi * k / 2000;
        std::array<double, 3> p{0.0, 0.0, 0.0};
        // Rings are centred on the origin, and the coordinate on the axis that is neither long nor
        // short stays 0.
        p[static_cast<std::size_t>(r.long_axis)] += r.a * std::cos(t);
        p[static_cast<std::size_t>(r.short_axis)] += r.b * std::sin(t);
        best = std::min(best, meshtool::distance_to_centre_line(src.rings[j], p));
      }
      std::printf("  ring %zu to ring %zu: %.0f units apart\n", i, j, best - r.tube - src.rings[j].tube);
    }
  }
  for (std::size_t b = 0; b < src.balls.size(); ++b) {
    double best = 1e30;
    for (const auto& r : src.rings) {
      // The radii come off before the minimum is taken, because the ring with the nearest centre
      // line need not have the nearest surface when the tubes differ.
      best = std::min(best, meshtool::distance_to_centre_line(r, src.balls[b].centre) - r.tube - src.balls[b].radius);
    }
    // Runs over all the other balls, not just the later ones, since each ball reports its own
    // nearest piece; a pair is therefore measured twice.
    for (std::size_t c = 0; c < src.balls.size(); ++c) {
      if (c != b) {
        const auto& p = src.balls[b].centre;
        const auto& q = src.balls[c].centre;
        const double d =
            std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
        best = std::min(best, d - src.balls[b].radius - src.balls[c].radius);
      }
    }
    std::printf("  ball %zu: %.0f units from the nearest piece\n", b, best);
  }
}

// Prints figures for a person to judge and rejects nothing.
void report_normals(const Mesh& mesh) {
  int histogram[6] = {0, 0, 0, 0, 0, 0};  // normalised face-normal length in bands
  for (const auto& t : mesh.triangles) {
    const auto n =
        meshtool::normalise_127(meshtool::face_normal16(mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]]));
    const double l = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    // The first matching band wins, so a length of 115 fails the test for 120 and is counted in
    // band 1.
    ++histogram[l >= 120 ? 0 : l >= 110 ? 1 : l >= 100 ? 2 : l >= 90 ? 3 : l >= 64 ? 4 : 5];
  }
  std::printf("  face normal lengths: >=120 %d, 110-119 %d, 100-109 %d, 90-99 %d, 64-89 %d, <64 %d\n", histogram[0],
              histogram[1], histogram[2], histogram[3], histogram[4], histogram[5]);
  double shortest = 1e9, sum = 0.0;
  // Both limits start at 0, so the printed range includes 0 even if no component is that small or
  // that large.
  int lo = 0, hi = 0;
  for (const auto& n : meshtool::vertex_normals(mesh)) {
    const double l = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    shortest = std::min(shortest, l);
    sum += l;
    for (auto c : n) {
      lo = std::min(lo, int(c));
      hi = std::max(hi, int(c));
    }
  }
  std::printf("  vertex normals: length %.1f..., mean %.1f, components %d..%d\n", shortest,
              sum / static_cast<double>(mesh.vertices.size()), lo, hi);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: object_mesh_tool <object.txt> <object_mesh.cpp>\n");
    return 2;
  }
  try {
    const meshtool::ObjectSource src = meshtool::read_object_source(argv[1]);
    Mesh mesh;
    // Rings go in before balls, each in source order, and append shifts the corner numbers of each
    // piece. This order fixes the vertex numbers in the record.
    for (const auto& r : src.rings) {
      meshtool::append(mesh, meshtool::make_ring(r));
    }
    for (const auto& b : src.balls) {
      meshtool::append(mesh, meshtool::make_ball(b));
    }
    std::printf("object: %zu vertices, %zu triangles\n", mesh.vertices.size(), mesh.triangles.size());
    report_clearances(src);
    const std::string fault = meshtool::closedness_fault(mesh);
    if (!fault.empty()) {
      fail("the object is not closed: " + fault);
    }
    // A closed surface wound outwards encloses a positive signed volume. Testing piece by piece
    // matters: in a total, a small inverted ball would be hidden by the larger pieces. The
    // closedness check comes first because the volume of an open surface means nothing.
    for (std::int64_t v : meshtool::piece_volumes(mesh)) {
      if (v <= 0) {
        fail("a piece of the object is wound inwards");
      }
    }
    const double extent = meshtool::vertex_extent(mesh);
    const auto figures = meshtool::face_normal_figures(mesh);
    // The measurements are printed before the extent and the counts are checked, so an object that
    // fails those still shows how far off it is. Wrapped and zero normals are only reported and do
    // not stop the run.
    std::printf("  extent %.1f, pieces %zu, wrapped normals %d, zero normals %d\n", extent,
                meshtool::piece_volumes(mesh).size(), figures.wrapped, figures.zero);
    report_normals(mesh);
    if (extent > MAX_EXTENT) {
      fail("a vertex lies farther than 1560 units from the origin");
    }
    if (mesh.vertices.size() != OBJECT_VERTICES || mesh.triangles.size() != OBJECT_FACES) {
      fail("the object must have 343 vertices and 670 triangles");
    }
    artkit::GeneratedArray out;
    out.tool = "tools/mesh (object_mesh_tool)";
    out.source = "assets/src/mesh/object.txt";
    out.notes = {"The object: 343 vertices, 670 triangles wound counter-clockwise seen from outside.",
                 "Little-endian words: counts, then x, y, z per vertex, then 3 corners per",
                 "triangle, each 6 x vertex number."};
    out.declaration = "const std::uint8_t object_mesh[OBJECT_MESH_BYTES]";
    out.bytes = meshtool::mesh_record(mesh);
    // The generated array is declared with OBJECT_MESH_BYTES. A shorter record would be padded
    // with zeros without a word and a longer one would not compile, so the size is compared here.
    if (out.bytes.size() != assets::OBJECT_MESH_BYTES) {
      fail("the record has the wrong size");
    }
    artkit::write_generated_array(argv[2], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "object_mesh_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
