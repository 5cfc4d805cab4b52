// The table of options: what reads the command line also writes --help, and the
// README's table of options names the same options with the same values.
#include "app/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quib::app {
namespace {

std::optional<Options> parse(std::vector<std::string> words, std::string& error) {
  words.insert(words.begin(), "quib");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return parse_options(static_cast<int>(argv.size()), argv.data(), error);
}

// The README's options, each with its value as the README writes it: the rows of
// its table whose first cell names options, such as "| `--help`, `--version` |"
// or "| `--frame-blend on\|off` |".
std::map<std::string, std::string> readme_options() {
  std::ifstream in(std::string(QUIB_SOURCE_DIR) + "/README.md");
  std::map<std::string, std::string> options;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| `-", 0) != 0) continue;
    std::string cell;
    for (std::size_t at = 2; at < line.size() && line[at] != '|'; ++at) {
      if (line[at] == '\\' && at + 1 < line.size()) ++at;  // "\|" is a '|' in a cell
      cell += line[at];
    }
    std::istringstream spans(cell);
    std::string ignored, code;
    while (std::getline(spans, ignored, '`') && std::getline(spans, code, '`')) {
      const std::size_t space = code.find(' ');
      options[code.substr(0, space)] = space == std::string::npos ? "" : code.substr(space + 1);
    }
  }
  return options;
}

TEST(Options, ReadmeListsEveryOptionWithItsValue) {
  std::map<std::string, std::string> listed = readme_options();
  EXPECT_GE(listed.size(), 20u);
  for (const OptionSpec& option : option_table()) {
    const auto row = listed.find(std::string(option.name));
    if (row == listed.end()) {
      ADD_FAILURE() << "README.md's options lack " << option.name << " " << option.argument;
      continue;
    }
    EXPECT_EQ(row->second, option.argument) << option.name;
    listed.erase(row);
  }
  for (const auto& [name, argument] : listed) ADD_FAILURE() << "README.md lists " << name << ", which is no option";
}

TEST(Options, NamesAreOnesOfTheirOwn) {
  std::map<std::string_view, int> uses;
  for (const OptionSpec& option : option_table()) {
    EXPECT_EQ(option.name.rfind("--", 0), 0u) << option.name;
    EXPECT_FALSE(option.help.empty()) << option.name;
    EXPECT_NE(option.parse, nullptr) << option.name;
    ++uses[option.name];
    if (!option.alias.empty()) ++uses[option.alias];
  }
  for (const auto& [name, count] : uses) EXPECT_EQ(count, 1) << name;
  std::string error;
  const auto options = parse({"-h"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->help);
}

// Terminals and the manual page's source are 80 columns wide.
TEST(Options, HelpFitsEightyColumns) {
  std::istringstream lines(help_text());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// An option that takes a value, given last, asks for it; one that takes none does
// not read the next word.
TEST(Options, AnOptionAsksForTheValueItTakes) {
  for (const OptionSpec& option : option_table()) {
    std::string error;
    const std::string name(option.name);
    if (option.argument.empty()) {
      parse({name, "--help"}, error);
      EXPECT_EQ(error.find("needs a value"), std::string::npos) << name << ": " << error;
    } else {
      EXPECT_FALSE(parse({name}, error)) << name;
      EXPECT_EQ(error, name + " needs a value (see --help)");
    }
  }
}

}  // namespace
}  // namespace quib::app
