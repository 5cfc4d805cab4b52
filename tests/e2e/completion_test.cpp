// The bash completion is made from --help at build time: checked as bash-completion
// runs it, it offers exactly the options --help lists, the value of each option
// that takes one rather than another option, and the choices, files and folders
// each option's value can be (packaging/check_completion.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/run_command.h"

namespace {

using quib::testing::quib;
using quib::testing::run_command;

TEST(Completion, OffersTheOptionsOfHelpAndTheValuesOfEach) {
  if (!std::filesystem::exists("/usr/share/bash-completion/bash_completion"))
    GTEST_SKIP() << "bash-completion is not installed";
  const auto r = run_command(std::string(QUIB_SOURCE_DIR) + "/packaging/check_completion.sh " + QUIB_COMPLETION + " " +
                             quib() + " 2>&1");
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

}  // namespace
