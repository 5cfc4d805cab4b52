// Whether helper threads can be had right now. On a busy machine (a build, a
// browser, other programs wanting every core) a helper that the system pauses in
// the middle of its piece holds up the whole pass, so sharing would make the show
// slower than one thread. The sign of such a machine is that this program's own
// threads are kept waiting for a core: the watch reads, over the last few tens of
// milliseconds, how long they waited in the system's run queue against how long
// they ran (time spent asleep, as a helper with nothing to do, counts for neither).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace quib {

class CoreWatch {
 public:
  // Called before each pass. Looks again at most once a window; between looks it
  // answers as it last did.
  bool cores_free();

  // One window's verdict: how long the threads ran and waited for a core in it.
  // Returns whether the next window shares its passes.
  bool judge_window(std::int64_t ran_ns, std::int64_t waited_ns);

  static constexpr std::chrono::milliseconds WINDOW{50};
  // A window counts as busy when the threads waited for more than this share of
  // the time they wanted a core.
  static constexpr int WAITED_AT_MOST_PERCENT = 10;
  // After a busy window the passes stay on one thread for a while, twice as long
  // each time a trial finds the machine still busy (a lone thread may find a core
  // of its own for a moment on a machine that has none for its helpers).
  static constexpr int LONGEST_REST_WINDOWS = 64;

 private:
  struct CoreTime {
    std::int64_t ran = 0, waited = 0;  // nanoseconds, all the program's threads
  };
  // Nothing where the system does not say: then the cores count as free.
  static std::optional<CoreTime> core_time();

  std::chrono::steady_clock::time_point looked_at_{};
  CoreTime then_;
  bool looked_ = false;
  bool free_ = false;
  int rest_left_ = 0;  // windows still to stay on one thread
  int next_rest_ = 1;  // how long the next busy window makes it
};

}  // namespace quib
