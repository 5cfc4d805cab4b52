// The manual page is made from --help at build time: `man` shows every option that
// --help names, and the version --version gives.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/e2e/run_command.h"

namespace {

using quib::testing::quib;
using quib::testing::run_command;

#ifdef QUIB_MAN_PAGE
TEST(ManualPage, ShowsEveryOptionOfHelpAndTheVersion) {
  const auto help = run_command(quib() + " --help");
  ASSERT_EQ(help.exit_code, 0);
  // Wide, unhyphenated, unjustified and without bold or underlining: every option
  // comes out as one word.
  const auto man = run_command(std::string("MANWIDTH=300 man --no-hyphenation --no-justification -l ") + QUIB_MAN_PAGE +
                               " 2>/dev/null | col -b");
  ASSERT_EQ(man.exit_code, 0);
  // Every "--name" the help text has (std::regex trips GCC 12's warnings under the
  // sanitizers).
  std::set<std::string> options;
  for (std::size_t at = help.out.find("--"); at != std::string::npos; at = help.out.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < help.out.size() && ((help.out[end] >= 'a' && help.out[end] <= 'z') || help.out[end] == '-')) ++end;
    if (end > at + 2 && help.out[at + 2] != '-') options.insert(help.out.substr(at, end - at));
  }
  EXPECT_GE(options.size(), 15u);
  for (const auto& name : options) EXPECT_NE(man.out.find(name), std::string::npos) << name;
  const auto version = run_command(quib() + " --version");
  const std::string first_line = version.out.substr(0, version.out.find('\n'));
  EXPECT_NE(man.out.find(first_line), std::string::npos) << first_line;
}
#else
TEST(ManualPage, ShowsEveryOptionOfHelpAndTheVersion) { GTEST_SKIP() << "built without help2man: no manual page"; }
#endif

}  // namespace
