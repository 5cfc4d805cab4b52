// Output files of offline runs: checks made before the run, and files written after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quib::app {

// True if files can be created in `folder` (created if missing).
bool check_writable_folder(const std::string& folder, std::string& error);

// Writes `bytes` to `path` through a temporary name renamed when complete.
bool write_file_atomically(const std::string& path, const void* bytes, std::size_t size, std::string& error);

// The card's chip-rate stereo output resampled to a 16-bit 48 kHz stereo WAV.
bool write_show_wav(const std::string& path, const std::vector<std::int16_t>& chip_sound, double chip_rate,
                    std::string& error);

}  // namespace quib::app
