// When a frame's passes are shared: only while the program's threads get a core
// when they want one; after a busy window they stay on one thread for a while,
// twice as long each time the trial that follows finds the machine still busy.
#include "sharing/core_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace quib {
namespace {

// Windows as the watch sees them: 'f' free (nobody waited), 'b' busy (the threads
// waited as long as they ran). For each, what it decides for the next window: 'S'
// shared, '1' one thread.
std::string verdicts(const std::string& windows) {
  constexpr std::int64_t WINDOW_NS = 50'000'000;
  CoreWatch watch;
  std::string next;
  for (const char w : windows) next += watch.judge_window(WINDOW_NS, w == 'b' ? WINDOW_NS : 0) ? 'S' : '1';
  return next;
}

TEST(CoreWatch, BusyWindowsRestTheHelpersLongerEachTimeAFreeSharedWindowForgives) {
  const struct {
    std::string windows, next;
  } cases[] = {
      {"ffff", "SSSS"},  // an idle machine shares throughout
      {"fbff", "S11S"},  // one busy window: one window on one thread, then shared again
      // Busy again at the trials: rests of 1, 2 and 4 windows.
      {"fbfbffbfffff", "S1111111111S"},
      // A shared window that nobody waited in: the next busy one rests one window again.
      {"fbfffbff", "S11SS11S"},
      // However long the machine is busy, a rest lasts 64 windows at most.
      {std::string(10, 'b') + std::string(65, 'f'), std::string(74, '1') + "S"},
  };
  for (const auto& c : cases) EXPECT_EQ(verdicts(c.windows), c.next) << c.windows;
}

TEST(CoreWatch, AWindowIsBusyWhenTheThreadsWaitedMoreThanATenthOfTheTimeTheyWantedACore) {
  CoreWatch watch;
  EXPECT_TRUE(watch.judge_window(90, 10));   // exactly a tenth: still free
  EXPECT_FALSE(watch.judge_window(90, 11));  // more: busy
}

}  // namespace
}  // namespace quib
