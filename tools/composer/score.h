// Reads the text score (its format is described at the top of the score file
// itself) into a Song with every pattern cell filled in.
#pragma once

#include <string>

#include "tools/composer/song.h"

namespace composer {

// Parses the score text; `origin` names it in error messages. Samples are only
// described here (name, recipe, figures), not yet synthesised. Throws
// std::runtime_error("origin:line: what") on the first mistake.
Song read_score(const std::string& text, const std::string& origin);

}  // namespace composer
