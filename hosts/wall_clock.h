// The desktop hosts' wall clock: steady nanoseconds, which the sound device's
// thread and the window's share.
#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

inline std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace pc
