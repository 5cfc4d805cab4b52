// Drawing a list of polygons that overlap much from its last polygon back: each
// pixel ends with the value of the last polygon that covers it, so taken in that
// order a covered pixel is already final and is not drawn again.
#pragma once

#include <cstdint>

#include "render3d/polygon_fill.h"

namespace quib {

// The same pixels and side tables as drawing the polygons one after the other.
void draw_from_last(const DrawnPolygon* polygons, int count, std::uint8_t* destination, const SeenPixels* seen);

}  // namespace quib
