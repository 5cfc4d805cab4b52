// Where the scenes put each caption cell on the 320-pixel rows, and whether every
// glyph stays within its row there. The writer places glyph k of a line at the
// anchor + 30 k, 15 less for each I, J or L before it; offsets are linear, so a glyph
// wholly past column 319 simply lands at the left of the next row, but one that
// straddles the border is cut in two. Anchors move with the captions' sway, so each
// cell is checked at both ends of its range of first-glyph columns.
#pragma once

#include <string>
#include <vector>

#include "captions/caption_sheet.h"

namespace captiontool {

// Descriptions of glyphs that would straddle the border; empty if none.
std::vector<std::string> layout_faults(const std::vector<CaptionGroup>& groups);

}  // namespace captiontool
