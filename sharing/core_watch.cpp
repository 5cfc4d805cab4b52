#include "sharing/core_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace quib {

namespace {

// One thread's "time on a core, time waiting in the run queue, time slices".
bool add_thread_time(const std::string& path, std::int64_t& ran, std::int64_t& waited) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[96];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  char* end = nullptr;
  const long long thread_ran = std::strtoll(text, &end, 10);
  const long long thread_waited = std::strtoll(end, &end, 10);
  if (thread_ran < 0 || thread_waited < 0) return false;
  ran += thread_ran;
  waited += thread_waited;
  return true;
}

}  // namespace

std::optional<CoreWatch::CoreTime> CoreWatch::core_time() {
#if defined(__linux__)
  DIR* threads = ::opendir("/proc/self/task");
  if (threads == nullptr) return std::nullopt;
  CoreTime time;
  bool any = false;
  while (const dirent* entry = ::readdir(threads)) {
    if (entry->d_name[0] == '.') continue;
    any |= add_thread_time(std::string("/proc/self/task/") + entry->d_name + "/schedstat", time.ran, time.waited);
  }
  ::closedir(threads);
  if (!any) return std::nullopt;
  return time;
#else
  return std::nullopt;
#endif
}

bool CoreWatch::cores_free() {
  const auto now = std::chrono::steady_clock::now();
  if (looked_ && now - looked_at_ < WINDOW) return free_;
  const std::optional<CoreTime> time = core_time();
  if (!time) return free_ = true;
  // The first look has nothing to compare with: one window on one thread.
  // A helper that ended since the last look takes its times with it.
  if (looked_)
    judge_window(std::max<std::int64_t>(time->ran - then_.ran, 0),
                 std::max<std::int64_t>(time->waited - then_.waited, 0));
  looked_ = true;
  looked_at_ = now;
  then_ = *time;
  return free_;
}

bool CoreWatch::judge_window(std::int64_t ran_ns, std::int64_t waited_ns) {
  const bool busy = waited_ns * 100 > (ran_ns + waited_ns) * WAITED_AT_MOST_PERCENT;
  if (busy) {
    rest_left_ = next_rest_;
    next_rest_ = std::min(next_rest_ * 2, LONGEST_REST_WINDOWS);
  } else if (free_) {
    next_rest_ = 1;  // shared and nobody waited: the machine has cores to spare
  }
  free_ = !busy && rest_left_ == 0;
  if (!busy && rest_left_ > 0) --rest_left_;
  return free_;
}

}  // namespace quib
