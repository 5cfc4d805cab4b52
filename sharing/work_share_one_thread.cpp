// Where no helper threads can be had (a browser page without shared memory): every
// pass runs on the calling thread, cut as a one-thread run cuts it.
#include "sharing/work_share.h"

namespace quib {

void run_shared(int count, SharedTask task, void* context) {
  for (int i = 0; i < count; ++i) task(context, i);
}

int shared_threads() { return 1; }

void set_shared_threads(int /*threads*/) {}

}  // namespace quib
