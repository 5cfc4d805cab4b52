// Reading and writing the snapshot cache's files with the care a shared folder
// asks for: whatever another program (or user) has put there under a snapshot's
// name (a folder, a FIFO, a symlink, a huge file) is never followed, waited on or
// read whole; a temporary is always a new file of ours, never one planted there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quib::app {

// A snapshot file is a few hundred kilobytes: anything far larger is not one.
inline constexpr std::uintmax_t LARGEST_SNAPSHOT_FILE = 64u << 20;

// The bytes of the regular file at `path`, not through a symlink; false with a
// one-line `error` for anything else (missing, another kind of entry, too large).
bool read_cache_file(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string& error);

// Writes `bytes` to a file that must not exist yet (a symlink there is not
// followed: the write fails). False with a one-line `error`; a partial file is
// removed.
bool write_new_cache_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                          std::string& error);

}  // namespace quib::app
