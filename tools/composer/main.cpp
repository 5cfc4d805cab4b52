// quib-composer: turns the text score into the demo's embedded module.
//
//   quib-composer SCORE OUT.cpp [--mod OUT.mod]
//
// reads SCORE, synthesises the instruments, and writes the module as the C++
// array assets::module_file (and, if asked, as a .mod file to listen to).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "assets/assets.h"
#include "tools/composer/cpp_writer.h"
#include "tools/composer/mod_writer.h"
#include "tools/composer/score.h"
#include "tools/composer/synth.h"
#include "tools/composer/timing.h"

namespace {

// Binary mode hands the text over byte for byte. A carriage return at a line's end does no harm,
// because the score reader splits words at white space.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The one test after the write also catches a file that could not be opened, since writing to a
// failed stream does nothing and leaves it failed.
void write_bytes(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

// Gives each sample that names a recipe its body and loop points. Slots without a recipe are left
// as they are, and write_module still writes a record for them.
void fill_samples(composer::Song& song) {
  for (composer::Sample& s : song.samples) {
    if (s.recipe.empty()) {
      continue;
    }
    composer::SynthesisedSample made = composer::synthesise(s.recipe, s.length);
    // The length in the score is binding: write_module takes the stored length from the data
    // itself, so a recipe of another size would silently change the module.
    if (made.data.size() != s.length) {
      throw std::runtime_error("recipe " + s.recipe + " made the wrong length");
    }
    s.data = std::move(made.data);
    if (s.loops) {
      s.loop_start = made.loop_start;
      s.loop_length = made.loop_length;
    } else {
      s.loop_start = 0;
      s.loop_length = 2;  // one word: the format's "no loop"
    }
  }
}

}  // namespace

// The order of calls matters: write_module reads sizes, loops and bodies from the samples, so
// fill_samples has to run first.
int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--mod")) {
    std::cerr << "usage: quib-composer SCORE OUT.cpp [--mod OUT.mod]\n";
    return 2;
  }
  try {
    const std::string score = argv[1];
    composer::Song song = composer::read_score(read_text(score), score);
    fill_samples(song);
    const std::vector<std::uint8_t> bytes = composer::write_module(song);
    // Checked before either output is opened, so a score that yields another size than the program
    // declares leaves the existing files alone.
    if (bytes.size() != assets::MODULE_BYTES) {
      throw std::runtime_error("the module is " + std::to_string(bytes.size()) + " bytes, the program carries " +
                               std::to_string(assets::MODULE_BYTES));
    }
    const std::string source = composer::module_source(bytes, score);
    write_bytes(argv[2], source.data(), source.size());
    if (argc == 5) {
      write_bytes(argv[4], bytes.data(), bytes.size());
    }
    // The last start time is taken as the length of one whole pass.
    const std::vector<double> starts = composer::position_starts_ms(song);
    std::printf("%zu bytes, %zu patterns, %zu positions, one pass %.2f s\n", bytes.size(), song.patterns.size(),
                song.order.size(), starts.back() / 1000.0);
  } catch (const std::exception& e) {
    std::cerr << "quib-composer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
