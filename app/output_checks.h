// Output files of offline runs: checks made before the run, and files written after.
#pragma once

#include <cstdint>
#include <string>

namespace quib::app {

// True if files can be created in `folder` (created if missing).
bool check_writable_folder(const std::string& folder, std::string& error);

// True if `path` can be created (checked through its temporary name, then removed).
bool check_writable_file(const std::string& path, std::string& error);

// Writes `bytes` to `path` through a temporary name renamed when complete.
bool write_file_atomically(const std::string& path, const void* bytes, std::size_t size, std::string& error);

}  // namespace quib::app
