// The six instruments of the module, synthesised from nothing but arithmetic:
// no recorded or third-party sound goes into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace composer {

struct SynthesisedSample {
  std::vector<std::int8_t> data;
  std::size_t loop_start = 0;   // bytes; for a looping sample the loop runs to the end
  std::size_t loop_length = 0;  // bytes; 0 for a one-shot
};

// Makes the sample of the named recipe ("bass", "lead", "kick", "snare", "hihat",
// "stab") at the given byte length. Throws std::runtime_error for an unknown
// recipe or a length the recipe cannot fill.
SynthesisedSample synthesise(const std::string& recipe, std::size_t length);

}  // namespace composer
