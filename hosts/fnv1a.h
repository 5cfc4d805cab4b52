// FNV-1a, 64 bits: the one hash the tests and benchmarks give frames, sound and
// files. Passing the last result back in carries a hash on over several buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quib {

inline constexpr std::uint64_t FNV1A_OFFSET = 14695981039346656037ull;
inline constexpr std::uint64_t FNV1A_PRIME = 1099511628211ull;

inline std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash = FNV1A_OFFSET) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * FNV1A_PRIME;
  return hash;
}

// A hash as tests/expected writes it: 16 lower-case hex digits.
inline std::string hash_hex(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace quib
