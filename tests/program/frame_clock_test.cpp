/*
 * Sets the global tick count by hand, reads it back as animation steps, and checks that each read
 * empties the count.
 */
#include "program/frame_clock.h"

#include <gtest/gtest.h>

#include "hosts/scripted_host.h"
#include "music/music.h"
#include "pc/machine.h"

namespace quib {
namespace {

TEST(ReadElapsedSteps, StepsOf14MillisecondsAtLeastOne) {
  pc::ScriptedHost host;
  pc::Machine machine(host);
  // Division rounds down: 41 / 14 gives 2, 65535 / 14 gives 4681. For 0 and 13 it gives 0, which
  // is raised to 1.
  const std::pair<std::uint32_t, int> cases[] = {{0, 1},
                                                 {13, 1},
                                                 {27, 1},
                                                 {28, 2},
                                                 {41, 2},
                                                 {42, 3},
                                                 {100, 7},
                                                 // only the low 16 bits of the ticks count
                                                 {65536 + 28, 2},
                                                 {65535, 4681}};
  for (auto [ticks, steps] : cases) {
    frame_ticks = ticks;
    EXPECT_EQ(read_elapsed_steps(), steps) << ticks;
    // The remainder is dropped, not carried over: 27 ticks give one step and the other 13 are
    // lost.
    EXPECT_EQ(frame_ticks, 0u);
  }
  EXPECT_TRUE(machine.interrupts_enabled());
}

}  // namespace
}  // namespace quib
