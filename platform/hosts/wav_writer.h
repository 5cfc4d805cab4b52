// A standard 16-bit PCM stereo WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// Writes interleaved stereo frames through a temporary name renamed when complete;
// false with a one-line `error` when the file cannot be written (nothing is left).
bool write_wav(const std::string& path, const std::vector<std::int16_t>& stereo, int rate, std::string& error);

}  // namespace pc
