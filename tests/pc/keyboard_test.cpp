// The keyboard: codes arriving in time order at the data port, and the keystrokes
// the BIOS takes from them into its queue.
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "hosts/scripted_host.h"
#include "pc/machine.h"

namespace pc {
namespace {

// Every scheduled code, in the order it reaches the data port.
std::vector<std::uint8_t> arrivals(Keyboard& keyboard) {
  std::vector<std::uint8_t> codes;
  while (keyboard.has_arrival()) {
    keyboard.arrive_next();
    codes.push_back(keyboard.read_data());
  }
  return codes;
}

TEST(Keyboard, CodesArriveInTimeOrderAndThoseOfOneMomentInTheOrderScheduled) {
  Keyboard keyboard;
  EXPECT_FALSE(keyboard.has_arrival());
  keyboard.schedule(3 * NS_PER_MS, 0x39);
  keyboard.schedule(NS_PER_MS, SCAN_ESC);
  keyboard.schedule(NS_PER_MS, SCAN_ESC | BREAK_BIT);  // a press and release of one moment
  keyboard.schedule(2 * NS_PER_MS, 0x1E);
  EXPECT_EQ(keyboard.next_arrival(), NS_PER_MS);
  EXPECT_EQ(arrivals(keyboard), (std::vector<std::uint8_t>{0x01, 0x81, 0x1E, 0x39}));
  EXPECT_EQ(keyboard.read_data(), 0x39);  // the port keeps the last code
}

TEST(Keyboard, TheBiosQueueTakesMakeCodesButNotTheShiftKeysAndHolds15) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> codes;
    int queued;
  };
  const Case cases[] = {
      {"a press and its release", {0x1E, 0x9E}, 1},
      {"releases only", {0x9E, 0x81, 0xB9}, 0},
      {"two presses", {0x1E, 0x39}, 2},
      {"twenty presses", std::vector<std::uint8_t>(20, 0x1E), 15},
      {"Shift, Ctrl, Alt and the locks alone", {0x2A, 0x36, 0x1D, 0x38, 0x3A, 0x45, 0x46}, 0},
      {"Shift and a key", {0x2A, 0x02, 0x82, 0xAA}, 1},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    for (std::uint8_t code : c.codes) keyboard.store_keystroke(code);
    EXPECT_EQ(keyboard.bios_keys_queued(), c.queued) << c.what;
    EXPECT_TRUE(keyboard.is_consistent()) << c.what;
  }
  EXPECT_EQ(Keyboard(true).bios_keys_queued(), 1);  // a key already waiting at start
}

TEST(Keyboard, ARestoreTakesThePortAndQueueAndKeepsTheScheduledKeys) {
  Keyboard saved(true);
  saved.arrive(0x1E);
  Keyboard keyboard;
  keyboard.schedule(NS_PER_MS, SCAN_ESC);
  keyboard.restore_from(saved);
  EXPECT_EQ(keyboard.read_data(), 0x1E);
  EXPECT_EQ(keyboard.bios_keys_queued(), 1);
  EXPECT_EQ(arrivals(keyboard), (std::vector<std::uint8_t>{SCAN_ESC}));
}

std::vector<std::uint8_t> keys_seen;
void record_key() {
  out8(PIC_COMMAND, END_OF_INTERRUPT);
  keys_seen.push_back(in8(KEYBOARD_DATA));
}

TEST(Keyboard, MakeAndBreakCodesReachTheInstalledHandlerAtTheirTime) {
  ScriptedHost host;
  Machine machine(host);
  keys_seen.clear();
  set_vector(KEYBOARD_VECTOR, &record_key);
  machine.advance_to(NS_PER_MS);
  machine.schedule_key(0, SCAN_ESC);  // a time already past: the key arrives at once
  machine.schedule_key(2 * NS_PER_MS, 0x1E);
  machine.schedule_key(3 * NS_PER_MS, 0x9E);
  machine.advance_to(NS_PER_MS);
  EXPECT_EQ(keys_seen, (std::vector<std::uint8_t>{SCAN_ESC}));
  machine.advance_to(4 * NS_PER_MS);
  EXPECT_EQ(keys_seen, (std::vector<std::uint8_t>{SCAN_ESC, 0x1E, 0x9E}));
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

}  // namespace
}  // namespace pc
