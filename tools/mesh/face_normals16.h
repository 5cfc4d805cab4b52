// Face normals the way the program computes them at start-up: edge vectors and cross
// products in 16-bit words, each product keeping only its low 16 bits, then the length
// from a bit-by-bit square root that gives 0 for sums of 2^31 or more.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/mesh_types.h"

namespace meshtool {

struct FaceNormalFigures {
  int wrapped = 0;  // faces whose 16-bit normal differs from the true cross product
  int zero = 0;     // faces whose normal is zero after normalising to length 127
};

// The 16-bit cross product (P0 - P1) x (P0 - P2) of one face.
std::array<std::int16_t, 3> face_normal16(const Vertex& p0, const Vertex& p1, const Vertex& p2);

// True if the exact cross product does not fit the 16-bit components.
bool face_normal_wraps(const Vertex& p0, const Vertex& p1, const Vertex& p2);

// The face normal scaled to length 127 or less, as the program scales it.
std::array<std::int16_t, 3> normalise_127(const std::array<std::int16_t, 3>& n);

FaceNormalFigures face_normal_figures(const Mesh& mesh);

// Vertex normals as the program makes them: the 16-bit sum of the normalised normals
// of the faces around the vertex, divided by their count (truncating), halved by an
// arithmetic shift.
std::vector<std::array<std::int16_t, 3>> vertex_normals(const Mesh& mesh);

}  // namespace meshtool
