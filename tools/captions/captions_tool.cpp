// captions_tool: checks the caption sheet (layout, character set, fixed cells, and that
// every glyph stays on its row where the scenes draw it) and writes
// assets/generated/captions.cpp.
//
//   captions_tool assets/src/captions/captions.txt assets/generated/captions.cpp
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "artkit/generated_source.h"
#include "assets/assets.h"
#include "captions/caption_layout.h"
#include "captions/caption_sheet.h"

// Returns 2 for a wrong argument count, 1 for any fault or exception, and 0 only once the table
// has been written. The output path is not touched until every check has passed.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: captions_tool <captions.txt> <captions.cpp>\n");
    return 2;
  }
  try {
    const auto groups = captiontool::read_caption_sheet(argv[1]);
    captiontool::check_fixed_layout(groups);
    // Unlike the two calls above, which throw at the first problem, this one hands back a list, so
    // a single run prints all the layout faults it found.
    const auto faults = captiontool::layout_faults(groups);
    for (const std::string& f : faults) {
      std::fprintf(stderr, "captions_tool: %s\n", f.c_str());
    }
    if (!faults.empty()) {
      return 1;
    }
    artkit::GeneratedText out;
    out.tool = "tools/captions (captions_tool)";
    out.source = "assets/src/captions/captions.txt";
    out.notes = {"The caption table: four groups of fixed-width cells back to back, no separators:",
                 "scene 1's poem (8 x 9), the credits (7 x 9), scene 3's poem (8 x 9), the greetings (17 x 11)."};
    out.declaration = "const char caption_table[CAPTION_TABLE_BYTES]";
    // Cells are appended in sheet order with nothing between them, so the place of a cell in the
    // table follows only from the sizes of the cells before it.
    std::size_t total = 0;
    for (const auto& g : groups) {
      for (std::size_t c = 0; c < g.cells.size(); ++c) {
        out.rows.push_back(g.cells[c]);
        out.row_comments.push_back(g.name + " " + std::to_string(c));
        total += g.cells[c].size();
      }
    }
    // The four groups add up to 72 + 63 + 72 + 187 = 394, the size the generated declaration uses.
    if (total != assets::CAPTION_TABLE_BYTES) {
      throw std::runtime_error("the table must hold 394 characters");
    }
    artkit::write_generated_text(argv[2], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "captions_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
