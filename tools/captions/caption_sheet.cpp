/*
 * Reads the caption sheet into groups of equal-width cells and checks them against the layout
 * fixed here. The reader takes any group names and counts, and each cell joins the group opened
 * last; check_fixed_layout then demands the exact names, order, sizes and a few exact texts.
 * Errors from single lines carry the path and line number, while layout errors name the group.
 */
#include "captions/caption_sheet.h"

#include <sstream>
#include <stdexcept>

#include "artkit/source_text.h"

namespace captiontool {
namespace {

bool in_font(char c) { return (c >= 'A' && c <= 'Z') || c == ' ' || c == '.' || c == ',' || c == '!'; }

struct Expected {
  const char* name;
  int cells;
  int width;
};

// Name, number of cells and characters per cell, matched by position, so the order of the groups
// in the sheet matters.
constexpr Expected LAYOUT[] = {{"scene1", 8, 9}, {"scene2", 7, 9}, {"scene3", 8, 9}, {"scene5", 17, 11}};

}  // namespace

std::vector<CaptionGroup> read_caption_sheet(const std::string& path) {
  std::vector<CaptionGroup> groups;
  int number = 0;
  for (const std::string& raw : artkit::read_lines(path)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    const std::size_t first = raw.find_first_not_of(' ');
    // Only a '#' that comes first makes a comment here; inside a cell it reaches the font check
    // and is refused.
    if (first == std::string::npos || raw[first] == '#') {
      continue;
    }
    if (raw[first] == '|') {
      const std::size_t last = raw.find('|', first + 1);
      if (last == std::string::npos || groups.empty()) {
        throw std::runtime_error(where + ": a cell needs a group before it and a closing '|'");
      }
      // The text between the bars is kept with its spaces, which count towards the width: for
      // "|PRESENTS |" first is 0 and last is 10, giving 9 characters. Whatever follows the closing
      // bar is ignored.
      const std::string cell = raw.substr(first + 1, last - first - 1);
      if (static_cast<int>(cell.size()) != groups.back().width) {
        throw std::runtime_error(where + ": cell is " + std::to_string(cell.size()) +
                                 " characters, the group's width is " + std::to_string(groups.back().width));
      }
      for (char c : cell) {
        if (!in_font(c)) {
          throw std::runtime_error(where + ": '" + std::string(1, c) + "' is not in the font");
        }
      }
      groups.back().cells.push_back(cell);
      continue;
    }
    std::istringstream words(raw.substr(0, raw.find('#')));
    std::string keyword;
    CaptionGroup g;
    std::string extra;
    // Reading a fourth word must fail, so trailing text is an error. This also catches a width
    // such as "9x", where 9 is read as the width and "x" as the extra word.
    if (!(words >> keyword >> g.name >> g.width) || keyword != "group" || (words >> extra) || g.width <= 0) {
      throw std::runtime_error(where + ": expected 'group <name> <width>' or a cell");
    }
    groups.push_back(g);
  }
  return groups;
}

void check_fixed_layout(const std::vector<CaptionGroup>& groups) {
  // Comes first because the loop below indexes LAYOUT by the sheet's own group count.
  if (groups.size() != std::size(LAYOUT)) {
    throw std::runtime_error("the sheet must hold the groups scene1, scene2, scene3, scene5 in this order");
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const CaptionGroup& g = groups[i];
    if (g.name != LAYOUT[i].name || g.width != LAYOUT[i].width || static_cast<int>(g.cells.size()) != LAYOUT[i].cells) {
      throw std::runtime_error("group " + std::to_string(i + 1) + " must be " + LAYOUT[i].name + ": " +
                               std::to_string(LAYOUT[i].cells) + " cells of " + std::to_string(LAYOUT[i].width));
    }
  }
  struct Fixed {
    std::size_t group;
    std::size_t cell;
    const char* text;
  };
  // Group and cell count from 0, so {3, 16} is the last of scene5's 17 cells. The texts are padded
  // to the full cell width, and the checks above have to pass first for these indices to be in
  // range.
  constexpr Fixed FIXED[] = {
      {1, 4, " MORVANE "}, {1, 5, "PRESENTS "}, {1, 6, " R O D O "}, {3, 0, "WHASSUP    "}, {3, 16, "THANK YOU. "}};
  for (const Fixed& f : FIXED) {
    if (groups[f.group].cells[f.cell] != f.text) {
      throw std::runtime_error(groups[f.group].name + " cell " + std::to_string(f.cell) + " must read \"" + f.text +
                               "\"");
    }
  }
}

}  // namespace captiontool
