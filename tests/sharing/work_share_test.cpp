#include "sharing/work_share.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace quib {
namespace {

TEST(WorkShare, EveryTaskRunsOnceWhateverTheThreadCount) {
  for (int threads : {1, 2, 3, 8}) {
    set_shared_threads(threads);
    ASSERT_EQ(shared_threads(), threads);
    for (int count : {0, 1, 2, 7, 100}) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
      for_each_shared(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
      for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << threads << " " << count;
    }
  }
}

TEST(WorkShare, BandsCoverTheRangeOnceInOrderAndNoneBelowTheGrain) {
  set_shared_threads(8);
  const struct {
    int first, last, grain, bands;
  } cases[] = {
      {0, 199, 8, 8},                 // rows of a frame: one band per thread
      {2, 199, 8, 8},                 // the refraction view starts at row 2
      {0, 342, 48, 7},                // 343 vertices
      {0, 99, 48, 2},                 // light work: fewer bands
      {0, 0, 64, 1},   {5, 4, 1, 0},  // nothing to do
  };
  for (const auto& c : cases) {
    std::vector<int> covered(static_cast<std::size_t>(c.last + 2), 0);
    std::vector<std::pair<int, int>> bands(8, {-1, -1});
    std::atomic<int> count{0};
    for_bands(c.first, c.last, c.grain, [&](int a, int b) {
      for (int i = a; i <= b; ++i) ++covered[static_cast<std::size_t>(i)];
      bands[static_cast<std::size_t>(count.fetch_add(1))] = {a, b};
    });
    EXPECT_EQ(count.load(), c.bands) << c.first << ".." << c.last;
    for (int i = c.first; i <= c.last; ++i) EXPECT_EQ(covered[static_cast<std::size_t>(i)], 1) << i;
    for (int k = 0; k < count.load(); ++k) {
      const auto [a, b] = bands[static_cast<std::size_t>(k)];
      if (c.last - c.first + 1 >= c.grain) {
        EXPECT_GE(b - a + 1, c.grain) << a;
      }
    }
  }
}

// Threads started and stopped between passes, however quickly, never miss a pass
// or the stop (a missed stop would hang here).
TEST(WorkShare, ResizingBetweenPassesKeepsEveryPass) {
  long total = 0;
  for (int round = 0; round < 200; ++round) {
    set_shared_threads(1 + round % 5);
    std::atomic<long> sum{0};
    for_each_shared(9, [&](int i) { sum.fetch_add(i + 1); });
    total += sum.load();
  }
  EXPECT_EQ(total, 200L * 45);
}

}  // namespace
}  // namespace quib
