// mesh_check: checks the committed object (assets::object_mesh) as the program will
// use it: counts, closed outward-wound pieces, extent, how many face normals wrap in
// the 16-bit cross product or come out zero, and the size of drawn triangles in
// scene 2 over a grid of rotations.
//
//   mesh_check [angle step, default 16]
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "assets/assets.h"
#include "mesh/face_normals16.h"
#include "mesh/mesh_figures.h"
#include "mesh/screen_sizes.h"

int main(int argc, char** argv) {
  try {
    const int step = argc > 1 ? std::atoi(argv[1]) : 16;
    const meshtool::Mesh mesh = meshtool::parse_mesh_record(assets::object_mesh, assets::OBJECT_MESH_BYTES);
    std::printf("vertices %zu, triangles %zu\n", mesh.vertices.size(), mesh.triangles.size());
    const std::string fault = meshtool::closedness_fault(mesh);
    std::printf("closed: %s\n", fault.empty() ? "yes" : fault.c_str());
    int inward = 0;
    const auto volumes = meshtool::piece_volumes(mesh);
    for (auto v : volumes) {
      inward += v <= 0 ? 1 : 0;
    }
    std::printf("pieces %zu, wound inwards %d\n", volumes.size(), inward);
    std::printf("extent %.1f\n", meshtool::vertex_extent(mesh));
    const auto figures = meshtool::face_normal_figures(mesh);
    std::printf("face normals: %d wrapped, %d zero\n", figures.wrapped, figures.zero);
    // Scene 2: scale depth -2400, centre (96, 75); scene 3 only shrinks the object.
    const auto sizes = meshtool::screen_sizes(mesh, step, -2400, 96, 75);
    std::printf(
        "scene 2, %ld rotations: widest drawn triangle %d pixels, tallest %d rows, "
        "%ld of %ld drawn triangles at 190 or more\n",
        sizes.rotations, sizes.widest, sizes.tallest, sizes.oversized, sizes.drawn);
    return fault.empty() && inward == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mesh_check: %s\n", e.what());
    return 1;
  }
}
