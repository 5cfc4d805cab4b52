// The manual page is made from --help at build time, with the sections of
// packaging/quib.6.extra: `man` shows the sections a manual page keeps, in their
// usual order, every option --help names as an entry under OPTIONS with the text
// --help gives it, every environment variable the program reads under ENVIRONMENT, and the version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_command.h"

namespace {

using quib::testing::quib;
using quib::testing::run_command;

#ifdef QUIB_MAN_PAGE

// The page as `man` shows it: wide, unhyphenated, unjustified and without bold or
// underlining, so that every option comes out as one word.
const std::string& shown_page() {
  static const std::string page = run_command(std::string("MANWIDTH=300 man --no-hyphenation --no-justification -l ") +
                                              QUIB_MAN_PAGE + " 2>/dev/null | col -bx")
                                      .out;
  return page;
}

// The section headings, in order: the lines that begin at the margin, but for the
// header and footer (which begin with the page's title).
std::vector<std::string> headings(const std::string& page) {
  std::vector<std::string> found;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != ' ' && line.rfind("QUIB(6)", 0) != 0 && line.rfind("quib ", 0) != 0)
      found.push_back(line);
  return found;
}

// A section's text, from its heading to the next line that begins at the margin.
std::string section(const std::string& page, const std::string& name) {
  const std::size_t heading = page.find("\n" + name + "\n");
  if (heading == std::string::npos) return {};
  std::size_t end = heading + 1 + name.size();  // each line's '\n' in turn
  while (end + 1 < page.size() && (page[end + 1] == ' ' || page[end + 1] == '\n')) end = page.find('\n', end + 1);
  return page.substr(heading, end - heading);
}

// True when `name` begins an entry of the section: at the entries' indent, as a
// word of its own.
bool has_entry(const std::string& text, const std::string& name) {
  for (std::size_t at = text.find("\n       " + name); at != std::string::npos;
       at = text.find("\n       " + name, at + 1)) {
    const std::size_t after = at + 8 + name.size();
    if (after < text.size() && (text[after] == ' ' || text[after] == '\n' || text[after] == ',')) return true;
  }
  return false;
}

// Every "--name" the help text has (std::regex trips GCC 12's warnings under the
// sanitizers).
std::set<std::string> options_of(const std::string& help) {
  std::set<std::string> options;
  for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < help.size() && ((help[end] >= 'a' && help[end] <= 'z') || help[end] == '-')) ++end;
    if (end > at + 2 && help[at + 2] != '-') options.insert(help.substr(at, end - at));
  }
  return options;
}

// Runs of spaces and line breaks as one space, none at either end: a text as the
// page and --help each break it into lines.
std::string one_line(const std::string& text) {
  std::string joined;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n';
    if (!space)
      joined += c;
    else if (!joined.empty() && joined.back() != ' ')
      joined += ' ';
  }
  if (!joined.empty() && joined.back() == ' ') joined.pop_back();
  return joined;
}

struct HelpEntry {
  std::string option;  // as its column names it: "--record FILE"
  std::string text;
};

// The options --help lists under "Options:", each with its text on one line: an
// entry begins with "  -", its name up to two spaces, and runs on over the more
// deeply indented lines that follow.
std::vector<HelpEntry> help_entries(const std::string& help) {
  std::vector<HelpEntry> entries;
  std::istringstream lines(help.substr(help.find("\nOptions:\n") + 1));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) == 0) {
      const std::size_t end = line.find("  ", 2);
      entries.push_back({line.substr(2, end - 2), end == std::string::npos ? "" : line.substr(end)});
    } else if (!entries.empty() && line.rfind("   ", 0) == 0) {
      entries.back().text += "\n" + line;
    }
  }
  for (HelpEntry& entry : entries) entry.text = one_line(entry.text);
  return entries;
}

// The text of the page's entry for `tag`, to the blank line after it, on one
// line; nothing when there is no such entry. A tag narrower than the entries'
// indent has the text on its own line.
std::string entry_text(const std::string& text, const std::string& tag) {
  for (std::size_t at = text.find("\n       " + tag); at != std::string::npos;
       at = text.find("\n       " + tag, at + 1)) {
    const std::size_t start = at + 8 + tag.size();
    if (start < text.size() && (text[start] == ' ' || text[start] == '\n'))
      return one_line(text.substr(start, text.find("\n\n", start) - start));
  }
  return {};
}

TEST(ManualPage, HasTheSectionsOfAManualPageInTheirOrder) {
  ASSERT_FALSE(shown_page().empty());
  const std::vector<std::string> expected = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "KEYS",     "OPTIONS",
                                             "EXIT STATUS", "ENVIRONMENT", "FILES",       "EXAMPLES", "SEE ALSO"};
  EXPECT_EQ(headings(shown_page()), expected);
  EXPECT_NE(section(shown_page(), "SYNOPSIS").find("quib [OPTION]..."), std::string::npos);
}

TEST(ManualPage, ListsEveryOptionOfHelpUnderOptions) {
  const auto help = run_command(quib() + " --help");
  ASSERT_EQ(help.exit_code, 0);
  const std::set<std::string> options = options_of(help.out);
  EXPECT_GE(options.size(), 20u);
  const std::string listed = section(shown_page(), "OPTIONS");
  for (const auto& name : options) EXPECT_TRUE(has_entry(listed, name)) << name;
  const auto version = run_command(quib() + " --version");
  const std::string first_line = version.out.substr(0, version.out.find('\n'));
  EXPECT_NE(shown_page().find(first_line), std::string::npos) << first_line;
}

TEST(ManualPage, GivesEveryOptionTheTextOfHelp) {
  const auto help = run_command(quib() + " --help");
  const std::vector<HelpEntry> entries = help_entries(help.out);
  EXPECT_EQ(entries.size(), options_of(help.out.substr(help.out.find("\nOptions:\n"))).size());
  const std::string listed = section(shown_page(), "OPTIONS");
  for (const HelpEntry& entry : entries) {
    EXPECT_FALSE(entry.text.empty()) << entry.option;
    EXPECT_EQ(entry_text(listed, entry.option), entry.text) << entry.option;
  }
}

// Every variable that the program's own code asks the environment for, and the
// ones SDL reads for it, is described.
TEST(ManualPage, DescribesEveryEnvironmentVariableTheProgramReads) {
  std::set<std::string> variables = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"};
  const std::string call = "getenv(\"";
  for (const char* folder : {"app", "platform"}) {
    for (const auto& file :
         std::filesystem::recursive_directory_iterator(std::string(QUIB_SOURCE_DIR) + "/" + folder)) {
      if (file.path().extension() != ".cpp") continue;
      std::ifstream in(file.path());
      const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
        const std::size_t start = at + call.size();
        variables.insert(code.substr(start, code.find('"', start) - start));
      }
    }
  }
  EXPECT_GE(variables.size(), 4u);  // XDG_CACHE_HOME and HOME among them
  const std::string described = section(shown_page(), "ENVIRONMENT");
  for (const auto& name : variables) EXPECT_NE(described.find(name), std::string::npos) << name;
}

TEST(ManualPage, GivesTheExitCodesTheProgramReturns) {
  const std::string codes = section(shown_page(), "EXIT STATUS");
  for (const char* code : {"0", "2", "130"}) EXPECT_TRUE(has_entry(codes, code)) << code;
  struct Case {
    const char* arguments;
    int code;
  };
  for (const Case& c : {Case{"--version", 0}, Case{"--no-such-option", 2}, Case{"--every 0 --headless", 2}}) {
    const auto run = run_command(quib() + " " + c.arguments + " >/dev/null 2>&1");
    EXPECT_EQ(run.exit_code, c.code) << c.arguments;
    EXPECT_TRUE(has_entry(codes, std::to_string(run.exit_code))) << c.arguments;
  }
}

// The cache folders --help names, and the screenshots' names.
TEST(ManualPage, NamesTheFilesTheProgramWrites) {
  const auto help = run_command(quib() + " --help");
  const std::string files = section(shown_page(), "FILES");
  for (const char* path : {"$XDG_CACHE_HOME/quib", "~/.cache/quib"}) {
    EXPECT_NE(help.out.find(path), std::string::npos) << path;
    EXPECT_NE(files.find(path), std::string::npos) << path;
  }
  EXPECT_NE(files.find("quib-0001.png"), std::string::npos);
}

#else
TEST(ManualPage, HasTheSectionsOfAManualPageInTheirOrder) { GTEST_SKIP() << "built without help2man: no manual page"; }
#endif

}  // namespace
