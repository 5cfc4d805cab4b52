// The shared passes run on oneTBB: a pass's pieces are handed out one to a thread
// (the calling thread takes part), a piece that its thread has not begun is taken
// by an idle one, and workers with nothing to do go to sleep instead of holding a
// core. One piece per thread, not finer: the pieces are already cut to the thread
// count, and handing them out one by one costs more than it balances.
//
// By default the passes are shared only while the machine has cores to spare (the
// core watch); otherwise the logic is told that it has one thread, and cuts its
// passes as a one-thread run does. A thread count set on purpose (QUIB_THREADS,
// or by the program) is used as it is.
#include "sharing/work_share.h"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "sharing/core_watch.h"

namespace quib {

namespace {

constexpr int MOST_THREADS = 8;  // beyond this, a frame's passes are too short to gain

class Sharing {
 public:
  Sharing() { use_default(); }

  void use_default() {
    if (const char* forced = std::getenv("QUIB_THREADS")) {
      resize(std::atoi(forced));
    } else {
      // The cores this process may run on (its affinity mask), not all the machine's.
      resize(std::min(tbb::info::default_concurrency(), MOST_THREADS));
      watched_ = true;
    }
  }

  int threads() { return !watched_ || watch_.cores_free() ? threads_ : 1; }

  void resize(int threads) {
    threads_ = std::clamp(threads, 1, 64);
    watched_ = false;
    arena_.reset();
    if (threads_ > 1) arena_ = std::make_unique<tbb::task_arena>(threads_);
  }

  void run(int count, SharedTask task, void* context) {
    if (count <= 1 || threads() == 1) {
      for (int i = 0; i < count; ++i) task(context, i);
      return;
    }
    arena_->execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<int>(0, count, 1),
          [&](const tbb::blocked_range<int>& pieces) {
            for (int i = pieces.begin(); i != pieces.end(); ++i) task(context, i);
          },
          tbb::static_partitioner());
    });
  }

 private:
  int threads_ = 1;
  bool watched_ = false;
  std::unique_ptr<tbb::task_arena> arena_;
  CoreWatch watch_;
};

Sharing& sharing() {
  static Sharing instance;
  return instance;
}

}  // namespace

void run_shared(int count, SharedTask task, void* context) { sharing().run(count, task, context); }

int shared_threads() { return sharing().threads(); }

void set_shared_threads(int threads) { sharing().resize(threads); }

void use_default_threads() { sharing().use_default(); }

}  // namespace quib
