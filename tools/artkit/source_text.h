// The art sources in assets/src/ are plain text: one statement a line, words separated
// by spaces, '#' starting a comment. This reads them.
#pragma once

#include <string>
#include <vector>

namespace artkit {

struct SourceLine {
  int number = 0;                  // 1-based line number, for messages
  std::vector<std::string> words;  // the line's words, comment removed
  std::string text;                // the line as written, comment removed, not trimmed
};

// Every line that holds a statement. Throws std::runtime_error if the file cannot be read.
std::vector<SourceLine> read_source(const std::string& path);

// Every line of the file as written (for texts where spaces matter).
std::vector<std::string> read_lines(const std::string& path);

// Parses words[index] of a statement as a number; throws with the file and line on failure.
double number_at(const std::string& path, const SourceLine& line, std::size_t index);

}  // namespace artkit
