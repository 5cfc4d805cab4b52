// libFuzzer's entry for the music player (fuzz/music_case.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/music_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!quib::fuzz::run_music_case(data, size)) __builtin_trap();
  return 0;
}
