// What sharing a pass out over the cores costs: one pass of empty tasks (the hand-
// out and the wait for the last helper), and a full-frame row pass at each thread
// count, against the same pass on the calling thread alone.
#include "sharing/work_share.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "core/frame_buffers.h"
#include "core/packed_pixels.h"

namespace {

using namespace quib;

void EmptyPass(benchmark::State& state) {
  set_shared_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) for_each_shared(shared_threads(), [](int) {});
  state.counters["tasks"] = shared_threads();
}
BENCHMARK(EmptyPass)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

// The packed average of two frames into a third, a band of rows per task.
void AveragePass(benchmark::State& state) {
  set_shared_threads(static_cast<int>(state.range(0)));
  std::memset(back_buffer, 0x35, FRAME_BYTES);
  std::memset(work_buffer, 0x1A, FRAME_BYTES);
  for (auto _ : state) {
    for_bands(0, FRAME_HEIGHT - 1, ROWS_PER_BAND, [](int first, int last) {
      for (int o = first * FRAME_WIDTH; o < (last + 1) * FRAME_WIDTH; o += 4)
        store_packed(work_buffer + o, average_packed(load_packed(back_buffer + o), load_packed(work_buffer + o)));
    });
    benchmark::ClobberMemory();
  }
}
BENCHMARK(AveragePass)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
BENCHMARK_MAIN();
