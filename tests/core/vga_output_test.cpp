/*
 * Checks the retrace waits and the palette upload on a simulated PC, whose clock gives exact times
 * to compare. A test builds a machine on a scripted host, sets up a moment or a palette, makes the
 * call and reads the machine's clock or DAC. The calls take no machine, so it must be constructed
 * first.
 */
#include "core/vga_output.h"

#include <gtest/gtest.h>

#include "hosts/scripted_host.h"
#include "pc/machine.h"

namespace quib {
namespace {

TEST(RetraceWaits, WaitRetraceStartReturnsAtOnceInsideAPulse) {
  pc::ScriptedHost host;
  pc::Machine machine(host);
  const pc::machine_ns pulse = pc::retrace_start(10);
  machine.advance_to(pulse + 1000);
  wait_retrace_start();
  EXPECT_EQ(machine.now(), pulse + 1000);
  machine.advance_to(pulse + 20000);  // work inside the same pulse
  wait_retrace_start();
  EXPECT_EQ(machine.now(), pulse + 20000);
}

TEST(RetraceWaits, WaitRetraceStartOutsideAPulseWaitsForTheNext) {
  pc::ScriptedHost host;
  pc::Machine machine(host);
  // A refresh takes about 14.27 ms (1000 / 70.086), so 5 ms after pulse 10 starts lies between it
  // and pulse 11.
  machine.advance_to(pc::retrace_start(10) + 5 * pc::NS_PER_MS);
  wait_retrace_start();
  EXPECT_EQ(machine.now(), pc::retrace_start(11));
}

TEST(RetraceWaits, WaitNextRetraceAlwaysWaitsForTheNextPulse) {
  pc::ScriptedHost host;
  pc::Machine machine(host);
  machine.advance_to(pc::retrace_start(10) + 1000);
  wait_next_retrace();
  EXPECT_EQ(machine.now(), pc::retrace_start(11));
}

TEST(RetraceWaits, BackToBackWaitsWithNoWorkTakeOneRefreshEach) {
  pc::ScriptedHost host;
  pc::Machine machine(host);
  wait_retrace_start();  // power-on sits inside pulse 0
  const pc::machine_ns first = machine.now();
  wait_retrace_start();
  EXPECT_EQ(machine.now(), pc::retrace_start(1));
  EXPECT_EQ(first, 0);
  // 25.175 MHz over 800 x 449 dots: 70.086 refreshes a second
  EXPECT_NEAR(1.0e9 * 1000 / static_cast<double>(pc::retrace_start(1000)), 70.086, 0.001);
}

TEST(UploadPalette, WritesAllEntriesFromIndexZeroInSixBits) {
  pc::ScriptedHost host;
  pc::Machine machine(host);
  std::uint8_t palette[768];
  // The cast wraps at 256: entry 767 becomes 255, whose low six bits are 63, as are those of 767.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i);
  upload_palette(palette);
  EXPECT_EQ(machine.vga().dac[0], 0);
  EXPECT_EQ(machine.vga().dac[63], 63);
  EXPECT_EQ(machine.vga().dac[64], 0);  // the DAC keeps 6 bits
  EXPECT_EQ(machine.vga().dac[767], 767 & 63);
}

}  // namespace
}  // namespace quib
