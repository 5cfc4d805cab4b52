// The BIOS's handlers: the DOS clock from the timer, keystrokes from the keyboard's
// port, each interrupt acknowledged.
#include "pc/bios.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hosts/scripted_host.h"
#include "pc/machine.h"

namespace pc {
namespace {

TEST(Bios, ItsHandlersAreTheVectorsAtPowerOn) {
  ScriptedHost host;
  Machine machine(host);
  EXPECT_EQ(get_vector(TIMER_VECTOR), &Bios::timer_handler);
  EXPECT_EQ(get_vector(KEYBOARD_VECTOR), &Bios::keyboard_handler);
  EXPECT_EQ(&Machine::bios_timer_handler, &Bios::timer_handler);
  EXPECT_EQ(&Machine::bios_keyboard_handler, &Bios::keyboard_handler);
}

TEST(Bios, PowerOnRateIsTheDosClock) {
  ScriptedHost host;
  Machine machine(host);
  machine.advance_to(10 * NS_PER_SECOND);
  EXPECT_EQ(machine.dos_clock_ticks(), 182);  // 18.2 Hz with divisor 65,536
}

// Every port access, as "in 60" or "out 20=20".
std::string accesses(Machine& machine, machine_ns until) {
  std::string seen;
  machine.on_port_access = [&seen](std::uint16_t port, std::uint32_t value, int, bool write) {
    char line[24];
    std::snprintf(line, sizeof line, write ? "out %x=%x " : "in %x ", port, value);
    seen += line;
  };
  machine.advance_to(until);
  machine.on_port_access = nullptr;
  return seen;
}

TEST(Bios, TheKeyboardHandlerReadsThePortAndBothAcknowledgeTheirInterrupt) {
  ScriptedHost host;
  Machine machine(host);
  machine.advance_to(machine.pit().next_due() - 1);
  EXPECT_EQ(accesses(machine, machine.pit().next_due()), "out 20=20 ");
  EXPECT_EQ(machine.dos_clock_ticks(), 1);
  machine.schedule_key(machine.now() + 1, 0x1E);
  EXPECT_EQ(accesses(machine, machine.now() + 1), "in 60 out 20=20 ");
  EXPECT_EQ(machine.bios_keys_queued(), 1);
}

// A program's timer handler at about 1 kHz that goes on to the BIOS's every 55th
// interrupt, as the player's does, and acknowledges the others itself.
interrupt_handler bios_timer = nullptr;
int countdown = 55;
void chaining_timer() {
  if (--countdown > 0) {
    out8(PIC_COMMAND, END_OF_INTERRUPT);
    return;
  }
  countdown = 55;
  bios_timer();
}

TEST(Bios, AProgramsHandlerThatGoesOnToTheBiosKeepsTheDosClockGoing) {
  ScriptedHost host;
  Machine machine(host);
  bios_timer = get_vector(TIMER_VECTOR);
  countdown = 55;
  set_vector(TIMER_VECTOR, &chaining_timer);
  out8(PIT_COMMAND, 0x36);
  out8(PIT_CHANNEL0, 0xA9);  // 1193: 1000.15 Hz
  out8(PIT_CHANNEL0, 0x04);
  machine.advance_to(10 * NS_PER_SECOND);
  EXPECT_EQ(machine.dos_clock_ticks(), 10001 / 55);
}

}  // namespace
}  // namespace pc
