// A minimal writer of 16-bit stereo PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modrender {

// Writes interleaved stereo samples; throws std::runtime_error on failure.
void write_wav(const std::string& path, int rate, const std::vector<std::int16_t>& stereo);

}  // namespace modrender
