/*
 * Keeps one line and its end time under a mutex; expiry is tested on reading, so no timer clears
 * it.
 */
#include "hosts/window_notice.h"

#include <utility>

namespace pc {

void WindowNotice::post(std::string line, std::int64_t now_ns) {
  std::lock_guard lock(mutex_);
  line_ = std::move(line);
  until_ns_ = now_ns + SHOWN_NS;
}

std::string WindowNotice::at(std::int64_t now_ns) const {
  std::lock_guard lock(mutex_);
  return now_ns < until_ns_ ? line_ : std::string();
}

}  // namespace pc
