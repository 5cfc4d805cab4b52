#include "captions/caption_layout.h"

namespace captiontool {
namespace {

struct Placement {
  int lowest;   // first glyph's column at the sway's two extremes
  int highest;
  bool spaces_drawn;  // the double-height writer draws a space as a blank block
};

bool narrow(char c) { return c == 'I' || c == 'J' || c == 'L'; }

// First-glyph columns by group and cell.
//  scene 1: fixed anchors (cell 5 starts at column 300 and runs into the next row).
//  scene 2: anchors swayed by -8..8 columns; cell 6 is drawn by the double-height
//           writer in title mode (and by the opaque one before the cue reaches it).
//  scene 3: scene 2's last swayed anchors (slot 7 fixed at column 60), swayed again by
//           -16..15 columns.
//  scene 5: one anchor, first glyph at column 14.
Placement placement(std::size_t group, std::size_t cell) {
  static constexpr int scene1[] = {60, 0, 88, 29, 40, 300, 10, 10};
  static constexpr int scene2[] = {60, 39, 9, 42, 40, 20, 25};
  switch (group) {
    case 0:
      return {scene1[cell], scene1[cell], false};
    case 1:
      return {scene2[cell] - 8, scene2[cell] + 8, cell == 6};
    case 2:
      return cell == 7 ? Placement{60 - 16, 60 + 15, false} : Placement{scene2[cell] - 8 - 16, scene2[cell] + 8 + 15, false};
    default:
      return {14, 14, false};
  }
}

}  // namespace

std::vector<std::string> layout_faults(const std::vector<CaptionGroup>& groups) {
  std::vector<std::string> faults;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t c = 0; c < groups[g].cells.size(); ++c) {
      const std::string& text = groups[g].cells[c];
      const Placement p = placement(g, c);
      const std::vector<int> firsts =
          p.lowest == p.highest ? std::vector<int>{p.lowest} : std::vector<int>{p.lowest, p.highest};
      for (int first : firsts) {
        // The cursor as the writer moves it: +30 before each glyph, past 303 onto a
        // second line at 49, -15 after a narrow glyph.
        int cursor = 0;
        int line_shift = 0;
        for (std::size_t k = 0; k < text.size(); ++k) {
          cursor += 30;
          if (cursor > 303) {
            cursor = 49;
            line_shift = -1;  // 34 rows down and one column left
          }
          // Offsets are linear: only a glyph that straddles the border is cut in two.
          const int column = ((first - 30 + cursor + line_shift) % 320 + 320) % 320;
          const bool drawn = text[k] != ' ' || p.spaces_drawn;
          if (drawn && column + 29 > 319) {
            faults.push_back(groups[g].name + " cell " + std::to_string(c) + " \"" + text + "\": glyph " +
                             std::to_string(k + 1) + " at column " + std::to_string(column) + " crosses the border");
          }
          if (narrow(text[k])) {
            cursor -= 15;
          }
        }
      }
    }
  }
  return faults;
}

}  // namespace captiontool
