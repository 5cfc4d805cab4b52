// The emulated PC on its own: timer, interrupt delivery, keyboard, DOS memory.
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

std::vector<std::uint8_t> keys_seen;
void record_key() {
  out8(PIC_COMMAND, 0x20);
  keys_seen.push_back(in8(KEYBOARD_DATA));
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

TEST(Timer, PowerOnRateIsTheDosClock) {
  ScriptedHost host;
  Machine machine(host);
  machine.advance_to(10 * NS_PER_SECOND);
  EXPECT_EQ(machine.dos_clock_ticks(), 182);  // 18.2 Hz with divisor 65,536
}

TEST(Interrupts, HeldOffWhileDisabledThenDelivered) {
  ScriptedHost host;
  Machine machine(host);
  set_vector(TIMER_VECTOR, &count_timer);
  timer_calls = 0;
  program_timer(1193);
  disable_interrupts();
  machine.advance_to(5 * NS_PER_MS);
  EXPECT_EQ(timer_calls, 0);
  enable_interrupts();  // one interrupt was pending: the controller holds one per line
  EXPECT_EQ(timer_calls, 1);
}

TEST(Keyboard, MakeAndBreakCodesReachTheInstalledHandler) {
  ScriptedHost host;
  Machine machine(host);
  keys_seen.clear();
  set_vector(KEYBOARD_VECTOR, &record_key);
  machine.schedule_key(NS_PER_MS, 0x1E);
  machine.schedule_key(2 * NS_PER_MS, 0x9E);
  machine.advance_to(3 * NS_PER_MS);
  EXPECT_EQ(keys_seen, (std::vector<std::uint8_t>{0x1E, 0x9E}));
  EXPECT_FALSE(bios_key_pending());
}

TEST(Keyboard, TheBiosQueueSeesKeysOnlyWhileTheBiosHandlerIsInstalled) {
  ScriptedHost host;
  Machine machine(host);
  machine.schedule_key(NS_PER_MS, 0x1E);      // make code: queued
  machine.schedule_key(2 * NS_PER_MS, 0x9E);  // break code: not queued
  machine.advance_to(3 * NS_PER_MS);
  EXPECT_TRUE(bios_key_pending());
  EXPECT_EQ(machine.bios_keys_queued(), 1);

  MachineConfig pending{};
  pending.key_pending_at_start = true;
  Machine second(host, pending);
  EXPECT_TRUE(bios_key_pending());
}

TEST(DosMemory, ResizeFreesMemoryForAllocationsAndRefusesBeyondIt) {
  ScriptedHost host;
  Machine machine(host);
  EXPECT_EQ(dos_allocate(1), nullptr);  // the program owns all memory until it resizes
  dos_resize_memory(0x7000);
  EXPECT_EQ(machine.dos_memory().largest_free(), CONVENTIONAL_PARAGRAPHS - 0x7000u);
  std::uint8_t* patterns = dos_allocate(0x0780);
  std::uint8_t* staging = dos_allocate(0x1000);
  ASSERT_NE(patterns, nullptr);
  ASSERT_NE(staging, nullptr);
  EXPECT_EQ(staging - patterns, 0x0780 * 16);
  EXPECT_EQ(dos_allocate(0x2000), nullptr);  // 192 KB minus what is taken does not fit 128 KB
  dos_free(staging);
  EXPECT_NE(dos_allocate(0x1000), nullptr);
}

TEST(Dos, PrintStopsAtTheDollarAndTerminateUnwindsToAPromptOnANewLine) {
  ScriptedHost host;
  Machine machine(host);
  dos_print("hello\r\nworld$ not this");
  EXPECT_EQ(host.printed, "hello\nworld");
  EXPECT_THROW(dos_terminate(3), ProgramExit);
  EXPECT_EQ(host.printed, "hello\nworld\n");  // once, and not after a line that ended
  dos_print("again\r\n$");
  EXPECT_THROW(dos_terminate(3), ProgramExit);
  EXPECT_EQ(host.printed, "hello\nworld\nagain\n");
  const int code = machine.run([] { dos_terminate(7); });
  EXPECT_EQ(code, 7);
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
