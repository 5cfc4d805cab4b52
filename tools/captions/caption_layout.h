// Where the scenes put each caption cell, and whether every glyph is seen whole there.
// The writer places glyph k of a line at the anchor + 30 k, 15 less for each I, J or L
// before it; offsets are linear, so a glyph wholly past column 319 lands at the left
// of the next row, while one that straddles the border is cut in two. Anchors move
// with the captions' sway, so each cell is checked at both ends of its range of
// first-glyph columns. And not every column drawn into is seen: scene 1 shows its
// frame through the wobble (a slight magnification with a sideways wave), scene 3
// through the refraction view (about 1.23 times), each hiding a margin at both sides.
#pragma once

#include <string>
#include <vector>

#include "captions/caption_sheet.h"

namespace captiontool {

// Descriptions of glyphs that would be cut by the border or fall outside what the
// scene shows; empty if none.
std::vector<std::string> layout_faults(const std::vector<CaptionGroup>& groups);

}  // namespace captiontool
