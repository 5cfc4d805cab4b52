// Work of one frame shared out over the CPU's cores. Every piece of work handed
// here writes only what no other piece reads or writes (its own rows of a frame,
// its own range of an array), so the bytes that come out are the same with one
// thread or many; only the time differs. This is the whole interface the logic
// sees: which threads run the pieces, and when, is decided behind it.
#pragma once

namespace quib {

// Runs task(context, i) for i = 0..count - 1, on the calling thread and whichever
// helper threads are free, and returns when every one is done. The pieces may run
// in any order and on any thread; with one thread it is a plain loop.
using SharedTask = void (*)(void* context, int index);
void run_shared(int count, SharedTask task, void* context);

// The same for a callable taking the task's index.
template <class Task>
void for_each_shared(int count, const Task& task) {
  run_shared(
      count, [](void* context, int index) { (*static_cast<const Task*>(context))(index); }, const_cast<Task*>(&task));
}

// part(first, last) over disjoint bands of equal size that together cover
// first..last (rows of a frame, positions of an array), one band per thread
// but none smaller than `grain` items: handing out a band costs about as much as
// a microsecond of work, so light work goes in fewer bands.
template <class Part>
void for_bands(int first, int last, int grain, const Part& part);

// Rows of a 320-pixel frame per share of a full-frame pass (about a microsecond).
inline constexpr int ROWS_PER_BAND = 8;

// How many threads share the work now, and so how many pieces a pass is cut
// into: by default the cores this process may use, at most 8, while the machine
// has cores to spare and 1 while it has none; or as many as QUIB_THREADS or
// set_shared_threads asks for (1 runs everything on the calling thread).
void set_shared_threads(int threads);
int shared_threads();
// Back to the default count after set_shared_threads.
void use_default_threads();

template <class Part>
void for_bands(int first, int last, int grain, const Part& part) {
  const int size = last - first + 1;
  if (size <= 0) return;
  const int most = size / grain > 1 ? size / grain : 1;
  const int bands = shared_threads() < most ? shared_threads() : most;
  for_each_shared(bands, [&](int b) { part(first + b * size / bands, first + (b + 1) * size / bands - 1); });
}

}  // namespace quib
