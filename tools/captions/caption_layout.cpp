#include "captions/caption_layout.h"

namespace captiontool {
namespace {

struct Placement {
  int lowest;  // first glyph's column at the sway's two extremes
  int highest;
  bool spaces_drawn;  // the double-height writer draws a space as a blank block
};

// Columns of the drawn frame that the screen always shows whole glyphs from: a glyph
// starting at first..last is seen completely.
struct Window {
  int first;
  int last;
};

bool narrow(char c) { return c == 'I' || c == 'J' || c == 'L'; }

// First-glyph columns by group and cell.
//  scene 1: fixed anchors (cell 5 starts at column 300 and runs on into the next row).
//  scene 2: anchors swayed by -8..8 columns; cell 6 is drawn by the double-height
//           writer in title mode.
//  scene 3: scene 2's last swayed anchors (slot 7 fixed at column 60), swayed again by
//           -16..15 columns.
//  scene 5: one anchor, first glyph at column 14.
Placement placement(std::size_t group, std::size_t cell) {
  static constexpr int scene1[] = {60, 0, 88, 29, 40, 300, 10, 10};
  static constexpr int scene2[] = {60, 39, 9, 42, 40, 20, 25};
  switch (group) {
    case 0: return {scene1[cell], scene1[cell], false};
    case 1: return {scene2[cell] - 8, scene2[cell] + 8, cell == 6};
    case 2:
      return cell == 7 ? Placement{60 - 16, 60 + 15, false}
                       : Placement{scene2[cell] - 8 - 16, scene2[cell] + 8 + 15, false};
    default: return {14, 14, false};
  }
}

// Scene 1's wobble reads frame columns 12..306 across the screen, moved by -8..7 by the
// wave: columns 19..298 are always on screen. Scene 3's refraction view reads columns
// from 23..39 (left edge) to 284..299 (right edge) as its zoom and ripple swing; a glyph
// may lose up to 4 pixels at the rare extreme, so 35..288. Scenes 2 and 5 show their
// frame as drawn.
Window window(std::size_t group) {
  switch (group) {
    case 0: return {19, 298 - 29};
    case 2: return {35, 288 - 29};
    default: return {0, 319 - 29};
  }
}

}  // namespace

std::vector<std::string> layout_faults(const std::vector<CaptionGroup>& groups) {
  std::vector<std::string> faults;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Window seen = window(g);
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
          const int column = ((first - 30 + cursor + line_shift) % 320 + 320) % 320;
          const bool drawn = text[k] != ' ' || p.spaces_drawn;
          if (drawn && (column < seen.first || column > seen.last)) {
            faults.push_back(groups[g].name + " cell " + std::to_string(c) + " \"" + text + "\": glyph " +
                             std::to_string(k + 1) + " at column " + std::to_string(column) +
                             (column + 29 > 319 ? " is cut by the border" : " is not seen whole"));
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
