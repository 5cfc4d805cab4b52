// Figures of a mesh that the program relies on: closed surfaces wound outwards, the
// vertex extent, and the record layout it is stored in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh_types.h"

namespace meshtool {

// Empty if every edge is used by exactly two triangles, once in each direction;
// otherwise a description of the first fault.
std::string closedness_fault(const Mesh& mesh);

// The pieces of the mesh (sets of triangles joined by edges) and six times the signed
// volume of each: positive when its triangles are wound outwards.
std::vector<std::int64_t> piece_volumes(const Mesh& mesh);

// The largest distance of a vertex from the origin.
double vertex_extent(const Mesh& mesh);

// The record: vertex count, face count, vertices, faces with corners as 6 x vertex
// number, all 16-bit little-endian words.
std::vector<std::uint8_t> mesh_record(const Mesh& mesh);
Mesh parse_mesh_record(const std::uint8_t* bytes, std::size_t size);

}  // namespace meshtool
