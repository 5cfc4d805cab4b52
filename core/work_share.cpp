#include "core/work_share.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace quib {

namespace {

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// A helper waits for the next pass spinning for about 50 us, then yielding its core
// to whatever else wants it for about as long again and more, then asleep: the
// passes of a frame follow each other within microseconds when the show runs
// unseen, while other programs (or other tests) may want the cores meanwhile.
constexpr int SPINS_BEFORE_YIELDING = 2000;
constexpr int YIELDS_BEFORE_SLEEP = 500;

int default_threads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;  // a browser page without shared memory has the one thread
#endif
  if (const char* forced = std::getenv("QUIB_THREADS")) return std::clamp(std::atoi(forced), 1, 64);
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

// The calling thread is thread 0 and helper i thread i. Thread t runs tasks t,
// t + threads, ... of a pass: no counter is shared while a pass runs, and each
// helper only says, in a cache line of its own, which pass it has finished.
class SharePool {
 public:
  ~SharePool() { resize(1); }

  int threads() const { return thread_count_; }

  void resize(int threads) {
    if (threads == this->threads()) return;
    stop_helpers();
    finished_ = std::make_unique<Finished[]>(static_cast<std::size_t>(threads));
    // A helper starts from the pass word of now, not of when its thread first runs,
    // so a pass or a stop published in between is not missed.
    const std::uint64_t now = pass_word_.load(std::memory_order_acquire);
    for (int i = 1; i < threads; ++i) {
      try {
        helpers_.emplace_back([this, i, now] { helper_loop(i, now); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the work is shared among those there are
      }
    }
    thread_count_ = static_cast<int>(helpers_.size()) + 1;
  }

  void run(int count, SharedTask task, void* context) {
    task_ = task;
    context_ = context;
    const std::uint32_t pass = ++pass_number_;
    pass_word_.store(static_cast<std::uint64_t>(pass) << 32 | static_cast<std::uint32_t>(count),
                     std::memory_order_release);
    pass_word_.notify_all();
    run_tasks(0, count);
    const int helping = std::min(count, threads());
    for (int i = 1; i < helping; ++i) {
      while (finished_[i].pass.load(std::memory_order_acquire) != pass) cpu_relax();
    }
  }

 private:
  struct alignas(64) Finished {
    std::atomic<std::uint32_t> pass{0};
  };

  void run_tasks(int thread, int count) {
    for (int t = thread; t < count; t += threads()) task_(context_, t);
  }

  void helper_loop(int index, std::uint64_t seen) {
    for (;;) {
      for (int spins = 0; pass_word_.load(std::memory_order_acquire) == seen && spins < SPINS_BEFORE_YIELDING; ++spins)
        cpu_relax();
      for (int yields = 0; pass_word_.load(std::memory_order_acquire) == seen && yields < YIELDS_BEFORE_SLEEP; ++yields)
        std::this_thread::yield();
      pass_word_.wait(seen, std::memory_order_acquire);
      seen = pass_word_.load(std::memory_order_acquire);
      if (stopping_.load(std::memory_order_acquire)) return;
      // The pass's task and context are read only by the threads it has tasks for,
      // and stay as they are until each of those has said it is finished.
      const auto count = static_cast<int>(seen & 0xFFFFFFFFu);
      if (index >= count) continue;
      run_tasks(index, count);
      finished_[index].pass.store(static_cast<std::uint32_t>(seen >> 32), std::memory_order_release);
    }
  }

  void stop_helpers() {
    if (helpers_.empty()) return;
    stopping_.store(true, std::memory_order_release);
    pass_word_.store(static_cast<std::uint64_t>(++pass_number_) << 32, std::memory_order_release);
    pass_word_.notify_all();
    for (std::thread& t : helpers_) t.join();
    helpers_.clear();
    thread_count_ = 1;
    stopping_.store(false, std::memory_order_release);
  }

  std::vector<std::thread> helpers_;
  int thread_count_ = 1;  // helpers and the calling thread; read by helpers only within a pass
  std::unique_ptr<Finished[]> finished_;
  // The pass being run: its number (high half) and task count (low half).
  alignas(64) std::atomic<std::uint64_t> pass_word_{0};
  std::atomic<bool> stopping_{false};
  std::uint32_t pass_number_ = 0;
  SharedTask task_ = nullptr;
  void* context_ = nullptr;
};

// The pool as asked for: the default size unless a size was set before first use.
bool sized = false;
SharePool& pool() {
  static SharePool instance;
  if (!sized) {
    sized = true;
    instance.resize(default_threads());
  }
  return instance;
}

}  // namespace

void run_shared(int count, SharedTask task, void* context) {
  SharePool& p = pool();
  if (count <= 1 || p.threads() == 1) {
    for (int i = 0; i < count; ++i) task(context, i);
    return;
  }
  p.run(count, task, context);
}

int band_count() { return pool().threads(); }

int shared_threads() { return pool().threads(); }

void set_shared_threads(int threads) {
  sized = true;
  pool().resize(std::clamp(threads, 1, 64));
}

}  // namespace quib
