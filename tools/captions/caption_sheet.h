// The caption sheet: four groups of fixed-width cells, each cell written between
// bars so that its spaces show ("|THE SUN  |").
#pragma once

#include <string>
#include <vector>

namespace captiontool {

struct CaptionGroup {
  std::string name;  // scene1, scene2, scene3, scene5
  int width = 0;
  std::vector<std::string> cells;
};

// Reads the sheet; throws with file and line on a malformed line, a cell of the wrong
// width or a character the font does not have.
std::vector<CaptionGroup> read_caption_sheet(const std::string& path);

// Checks the groups against the table's fixed layout (names, cell counts and widths in
// order, and the cells whose text is fixed); throws on the first difference.
void check_fixed_layout(const std::vector<CaptionGroup>& groups);

}  // namespace captiontool
