// The committed module is what the composer makes from the score today, byte for
// byte: nobody edited the generated file by hand or forgot to regenerate it, and
// the synthesis is reproducible.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

[[maybe_unused]] std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Module, GeneratedSourceMatchesTheScore) {
#ifndef QUIB_COMPOSER_EXE
  GTEST_SKIP() << "built without the asset tools";
#else
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("quib_module_" + std::to_string(::getpid()) + ".cpp");
  // Run from the source tree so the generated header names the score as the
  // committed file does.
  const std::string command = std::string("cd \"") + QUIB_SOURCE_DIR + "\" && \"" + QUIB_COMPOSER_EXE +
                              "\" assets/src/music/quib.score \"" + out.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string made = read_text(out);
  std::filesystem::remove(out);
  const std::string committed = read_text(std::filesystem::path(QUIB_SOURCE_DIR) / "assets/generated/module_file.cpp");
  EXPECT_FALSE(made.empty());
  EXPECT_TRUE(made == committed) << "regenerate: cmake --build <build> --target module_asset";
#endif
}

}  // namespace
