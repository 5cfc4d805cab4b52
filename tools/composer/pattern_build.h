// Turns one written pattern into its 64 rows of cells: notes to periods, the
// note marks and volumes to effects, drum strings to hits, echoes to copies.
#pragma once

#include <array>
#include <map>
#include <string>

#include "tools/composer/score_text.h"
#include "tools/composer/song.h"

namespace composer {

// Throws std::runtime_error("origin:line: pattern n: what") on a conflict (two
// notes or two effects in one cell), a part that does not fill 64 rows, or a
// note outside its sample's three octaves.
Pattern build_pattern(const PatternText& text, int index, const std::array<Sample, SAMPLE_SLOTS>& samples,
                      const std::map<char, Drum>& drums, const std::string& origin);

}  // namespace composer
