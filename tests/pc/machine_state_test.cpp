// The machine's state saved and restored: a machine restored from another's bytes
// goes on exactly as the other does, and bytes that do not fit change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/scripted_host.h"
#include "pc/machine.h"
#include "pc/state_bytes.h"

namespace pc {
namespace {

constexpr std::uint16_t CARD = 0x220;

// A machine with every device busy: the timer at 1 kHz, a DOS block written to,
// video memory and the DAC, and a card voice looping a ramp of samples.
void busy(Machine& m) {
  m.out8(PIT_COMMAND, 0x36);
  m.out8(PIT_CHANNEL0, 0xA9);  // 1193 ticks: about 1 kHz
  m.out8(PIT_CHANNEL0, 0x04);
  m.dos_memory().resize_program(0x1000);
  std::uint8_t* block = m.dos_memory().allocate(0x100);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4096; ++i) block[i] = static_cast<std::uint8_t>(i * 7);
  m.vga().memory[1234] = 56;
  m.out8(0x3C8, 9);
  for (int c : {10, 20, 30}) m.out8(0x3C9, static_cast<std::uint8_t>(c));
  const auto reg8 = [&](std::uint8_t reg, std::uint8_t value) {
    m.out8(CARD + 0x103, reg);
    m.out8(CARD + 0x105, value);
  };
  const auto reg16 = [&](std::uint8_t reg, std::uint16_t value) {
    m.out8(CARD + 0x103, reg);
    m.out16(CARD + 0x104, value);
  };
  reg8(0x4C, 0);
  reg8(0x4C, 7);
  reg8(0x0E, 0xC0 | 19);
  m.out8(CARD, 1);  // output on
  for (std::uint32_t a = 0; a < 256; ++a) {
    reg16(0x43, static_cast<std::uint16_t>(a));
    reg8(0x44, 0);
    m.out8(CARD + 0x107, static_cast<std::uint8_t>(a * 3));
  }
  m.out8(CARD + 0x102, 0);
  reg16(0x02, 0);  // loop start 0
  reg16(0x03, 0);
  reg16(0x04, (255 << 9) >> 16);  // end: sample 255, in the address format
  reg16(0x05, (255 << 9) & 0xFFFF);
  reg16(0x0A, 0);
  reg16(0x0B, 0);
  reg16(0x01, 1000);
  reg16(0x09, 0xF000);
  reg8(0x0C, 7);
  reg8(0x00, 0x08);  // playing, looping
}

std::vector<std::uint8_t> state_of(const Machine& m) {
  std::vector<std::uint8_t> bytes;
  m.save_state(bytes);
  return bytes;
}

std::vector<std::uint8_t> inside_handler;
void save_inside_the_timers_handler() {
  Machine& m = Machine::current();
  m.press_key_now(0x1E);  // held: interrupts are off in here
  m.save_state(inside_handler);
  m.out8(PIC_COMMAND, END_OF_INTERRUPT);
}

// The snapshot cache keeps machine states from earlier runs of the same build: the
// devices' fields stay where they were, the CPU's, the interrupt controller's, the
// keyboard's and the BIOS's last among them.
TEST(MachineState, TheFieldsLieWhereStoredSnapshotsHaveThem) {
  ScriptedHost host;
  Machine m(host, MachineConfig{0, true});
  m.print("an open line$");
  m.advance_to(NS_PER_SECOND);
  m.set_vector(TIMER_VECTOR, &save_inside_the_timers_handler);
  m.advance_to(m.pit().next_due());
  const std::vector<std::uint8_t>& bytes = inside_handler;

  std::vector<std::uint8_t> head, tail;
  StateWriter h(head);
  h.put(m.now());
  h.put(true);  // the terminal's line is open
  StateWriter t(tail);
  t.put(false);                             // interrupts off: inside a handler
  t.put(std::array<bool, 2>{false, true});  // pending: the keyboard
  t.put(std::array<bool, 2>{true, false});  // in service: the timer
  t.put(std::uint8_t{0x1E});                // the keyboard's port
  t.put(1);                                 // the BIOS queue: the key waiting at start
  t.put(std::int64_t{18});                  // the DOS clock, 18.2 Hz for a second
  t.put(Vga::retraces_begun(m.now()));      // the next retrace
  t.put(machine_ns{-1});                    // no status read yet
  ASSERT_GT(bytes.size(), head.size() + tail.size());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - tail.size(), bytes.end()), tail);
}

TEST(MachineState, ARestoredMachineGoesOnAsTheOriginal) {
  std::vector<std::uint8_t> at_50ms, at_120ms;
  std::vector<std::int16_t> sound_after_50ms;
  {
    ScriptedHost host;
    Machine a(host, MachineConfig{CARD, false});
    busy(a);
    a.advance_to(50 * NS_PER_MS);
    a.gf1()->advance(a.now());
    std::vector<std::int16_t> discard;
    a.gf1()->take_output(discard);
    at_50ms = state_of(a);
    a.advance_to(120 * NS_PER_MS);
    a.gf1()->advance(a.now());
    a.gf1()->take_output(sound_after_50ms);
    at_120ms = state_of(a);
    ASSERT_GT(a.dos_clock_ticks(), 100);
    ASSERT_TRUE(std::any_of(sound_after_50ms.begin(), sound_after_50ms.end(), [](std::int16_t v) { return v != 0; }));
  }
  ScriptedHost host;
  Machine b(host, MachineConfig{CARD, false});
  std::string error;
  ASSERT_TRUE(b.restore_state(at_50ms, error)) << error;
  EXPECT_EQ(state_of(b), at_50ms);
  b.advance_to(120 * NS_PER_MS);
  b.gf1()->advance(b.now());
  std::vector<std::int16_t> sound;
  b.gf1()->take_output(sound);
  EXPECT_EQ(sound, sound_after_50ms);
  EXPECT_EQ(state_of(b), at_120ms);
}

TEST(MachineState, WhatTheHostHearsStaysTheHostsThroughARestore) {
  ScriptedHost host;
  Machine a(host, MachineConfig{CARD, false});
  busy(a);
  a.advance_to(50 * NS_PER_MS);
  const std::vector<std::uint8_t> bytes = state_of(a);
  Machine b(host, MachineConfig{CARD, false});
  b.gf1()->set_unheard(true);
  b.gf1()->set_heard_voices(0b101u);
  std::string error;
  ASSERT_TRUE(b.restore_state(bytes, error)) << error;
  EXPECT_TRUE(b.gf1()->unheard());
  EXPECT_EQ(b.gf1()->heard_voices(), 0b101u);
}

TEST(MachineState, BytesThatDoNotFitChangeNothing) {
  std::vector<std::uint8_t> whole;
  {
    ScriptedHost host;
    Machine a(host, MachineConfig{CARD, false});
    busy(a);
    a.advance_to(30 * NS_PER_MS);
    whole = state_of(a);
  }
  std::vector<std::uint8_t> truncated(whole.begin(), whole.end() - 1), longer = whole;
  longer.push_back(0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    MachineConfig config;
  };
  for (const Case& c : {Case{"truncated", truncated, {CARD, false}}, Case{"too long", longer, {CARD, false}},
                        Case{"empty", {}, {CARD, false}}, Case{"without the card", whole, {0, false}}}) {
    ScriptedHost host;
    Machine b(host, c.config);
    b.advance_to(7 * NS_PER_MS);
    const auto before = state_of(b);
    std::string error;
    EXPECT_FALSE(b.restore_state(c.bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(state_of(b), before) << c.what;
  }
}

}  // namespace
}  // namespace pc
