#include "pc/dos.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace pc {

void Host::print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void Dos::print(const char* dollar_terminated) {
  const char* end = std::strchr(dollar_terminated, '$');
  std::string text(dollar_terminated,
                   end ? static_cast<std::size_t>(end - dollar_terminated) : std::strlen(dollar_terminated));
  // The text-mode screen is the terminal: DOS line ends become the host's.
  std::string out;
  for (char c : text)
    if (c != '\r') out.push_back(c);
  if (!out.empty()) line_open_ = out.back() != '\n';
  host_.print(out);
}

void Dos::terminate(std::uint8_t return_code) {
  // Back at the prompt, which DOS begins on a line of its own.
  if (line_open_) host_.print("\n");
  line_open_ = false;
  throw ProgramExit{return_code};
}

void Dos::restore_from(const Dos& restored) {
  line_open_ = restored.line_open_;
  memory_.copy_contents(restored.memory_);
}

}  // namespace pc
