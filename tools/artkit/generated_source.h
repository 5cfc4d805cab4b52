// Writes an asset as a C++ source file of assets/generated/: a header comment that
// names the tool and its source, then one array in namespace assets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artkit {

struct GeneratedArray {
  std::string tool;                // e.g. "tools/picture (picture_tool)"
  std::string source;              // e.g. "assets/src/picture/sunset.txt"
  std::vector<std::string> notes;  // extra comment lines about the data
  std::string declaration;         // e.g. "const std::uint8_t picture[PICTURE_BYTES]"
  std::vector<std::uint8_t> bytes;
  int bytes_per_line = 16;
};

// Throws std::runtime_error if the file cannot be written.
void write_generated_array(const std::string& path, const GeneratedArray& array);

// The same for text: each row becomes one line of character literals with the row's
// text as a comment, so the source reads like the caption sheet it came from.
struct GeneratedText {
  std::string tool;
  std::string source;
  std::vector<std::string> notes;
  std::string declaration;
  std::vector<std::string> rows;
  std::vector<std::string> row_comments;  // one per row, may be empty
};

void write_generated_text(const std::string& path, const GeneratedText& text);

}  // namespace artkit
