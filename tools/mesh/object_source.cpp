/*
 * Turns each source line into a ring or a ball, chosen by its first word and its exact word count,
 * and keeps them in file order. Anything else stops the reading with an error that names the path
 * and line.
 */
#include "mesh/object_source.h"

#include <stdexcept>

#include "artkit/source_text.h"

namespace meshtool {
namespace {

// Maps x, y, z to 0, 1, 2, so "y" gives 1. A missing word, a longer word and a wrong letter all
// end in the same error.
int axis_number(const std::string& path, const artkit::SourceLine& line, std::size_t index) {
  if (index < line.words.size() && line.words[index].size() == 1) {
    const char c = line.words[index][0];
    if (c >= 'x' && c <= 'z') {
      return c - 'x';
    }
  }
  throw std::runtime_error(path + ":" + std::to_string(line.number) + ": expected an axis x, y or z");
}

}  // namespace

ObjectSource read_object_source(const std::string& path) {
  ObjectSource source;
  for (const artkit::SourceLine& line : artkit::read_source(path)) {
    auto num = [&](std::size_t i) { return artkit::number_at(path, line, i); };
    // Eight words are the keyword and its seven values.
    if (line.words[0] == "ring" && line.words.size() == 8) {
      RingShape r;
      r.long_axis = axis_number(path, line, 1);
      r.short_axis = axis_number(path, line, 2);
      r.a = num(3);
      r.b = num(4);
      r.tube = num(5);
      // The cast drops a fraction, so 12.9 becomes 12. Too few segments pass here and are refused
      // later by make_ring.
      r.segments_along = static_cast<int>(num(6));
      r.segments_around = static_cast<int>(num(7));
      source.rings.push_back(r);
    } else if (line.words[0] == "ball" && line.words.size() == 6) {
      BallShape b;
      b.centre = {num(1), num(2), num(3)};
      b.radius = num(4);
      b.points = static_cast<int>(num(5));
      source.balls.push_back(b);
    } else {
      throw std::runtime_error(path + ":" + std::to_string(line.number) +
                               ": expected 'ring' with 7 values or 'ball' with 5");
    }
  }
  return source;
}

}  // namespace meshtool
