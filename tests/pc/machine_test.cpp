// The emulated PC on its own: the bus taking ports to the timer and the VGA, and
// machine time passing.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include "hosts/scripted_host.h"

namespace pc {
namespace {

int timer_calls = 0;
void count_timer() {
  ++timer_calls;
  out8(PIC_COMMAND, 0x20);
}

void program_timer(std::uint16_t divisor) {
  out8(PIT_COMMAND, 0x36);
  out8(PIT_CHANNEL0, static_cast<std::uint8_t>(divisor & 0xFF));
  out8(PIT_CHANNEL0, static_cast<std::uint8_t>(divisor >> 8));
}

TEST(Timer, DivisorSetsThePeriod) {
  ScriptedHost host;
  Machine machine(host);
  set_vector(TIMER_VECTOR, &count_timer);
  timer_calls = 0;
  program_timer(1193);  // 1,193,182 / 1,193 = 1,000.15 Hz
  machine.advance_to(10 * NS_PER_SECOND);
  EXPECT_EQ(timer_calls, 10001);
  EXPECT_EQ(machine.pit().divisor(), 1193u);
}

TEST(Bus, UnclaimedPortsReadAllOnes) {
  ScriptedHost host;
  Machine machine(host);  // no card: its ports are unclaimed too
  EXPECT_EQ(in8(DELAY_PORT), 0xFF);
  EXPECT_EQ(in8(0x220 + 0x106), 0xFF);
  EXPECT_EQ(in16(0x220 + 0x104), 0xFFFF);
  EXPECT_EQ(in8(0x21), 0xFF);
}

TEST(Bus, PollingTheStatusRegisterAtOneTimeLetsTimePassToTheNextEdge) {
  ScriptedHost host;
  Machine machine(host);
  EXPECT_EQ(in8(VGA_INPUT_STATUS), 0x09);  // the first read: no wait, in retrace 0
  EXPECT_EQ(machine.now(), 0);
  EXPECT_EQ(in8(VGA_INPUT_STATUS), 0x00);
  EXPECT_EQ(machine.now(), retrace_end(0));
  EXPECT_EQ(in8(VGA_INPUT_STATUS), 0x09);
  EXPECT_EQ(machine.now(), retrace_start(1));
  machine.advance_to(machine.now() + 1000);
  EXPECT_EQ(in8(VGA_INPUT_STATUS), 0x09);  // time has passed since: read as it stands
  EXPECT_EQ(machine.now(), retrace_start(1) + 1000);
}

TEST(Vga, DacIndexAutoIncrementsAndWrapsAfterEntry255) {
  ScriptedHost host;
  Machine machine(host);
  out8(0x3C8, 255);
  for (int v : {1, 2, 3, 4}) out8(0x3C9, static_cast<std::uint8_t>(v));
  EXPECT_EQ(machine.vga().dac[765], 1);
  EXPECT_EQ(machine.vga().dac[767], 3);
  EXPECT_EQ(machine.vga().dac[0], 4);
}

TEST(Vga, RetraceBitIsSetForAbout64MicrosecondsEvery70086thOfASecond) {
  EXPECT_TRUE(Vga::in_retrace(retrace_start(5)));
  EXPECT_TRUE(Vga::in_retrace(retrace_start(5) + 63'000));
  EXPECT_FALSE(Vga::in_retrace(retrace_start(5) + 64'000));
  EXPECT_EQ(retrace_start(1), 14'268'123);
  EXPECT_EQ(Vga::next_edge(retrace_start(5) + 64'000), retrace_start(6));
}

}  // namespace
}  // namespace pc
