/*
 * Splits a text file into lines, and those lines into statements of words that remember where they
 * came from. read_source builds on read_lines, and number_at then turns single words into numbers.
 * The path given to number_at is used only in messages, so it should be the one the line was read
 * from.
 */
#include "artkit/source_text.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace artkit {

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the '\n', so a file with CRLF line ends would otherwise keep a '\r' on
    // each line.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<SourceLine> read_source(const std::string& path) {
  std::vector<SourceLine> out;
  int number = 0;
  for (const std::string& raw : read_lines(path)) {
    // Counted before empty lines are dropped, so the number matches the file.
    ++number;
    // Without a '#', find gives npos and substr keeps the whole line.
    const std::string text = raw.substr(0, raw.find('#'));
    std::istringstream words(text);
    SourceLine line;
    line.number = number;
    line.text = text;
    std::string word;
    while (words >> word) {
      line.words.push_back(word);
    }
    if (!line.words.empty()) {
      out.push_back(line);
    }
  }
  return out;
}

double number_at(const std::string& path, const SourceLine& line, std::size_t index) {
  const std::string where = path + ":" + std::to_string(line.number);
  if (index >= line.words.size()) {
    throw std::runtime_error(where + ": missing value");
  }
  std::size_t used = 0;
  double value = 0.0;
  try {
    value = std::stod(line.words[index], &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stod stops at the first character it cannot use: "12px" gives used = 2 against a size of 4 and
  // is refused. A failed parse leaves 0, which never matches, since words are not empty.
  if (used != line.words[index].size()) {
    throw std::runtime_error(where + ": '" + line.words[index] + "' is not a number");
  }
  return value;
}

}  // namespace artkit
