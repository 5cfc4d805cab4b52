// The program from start-up to shutdown on a scripted machine: every way of ending
// it leaves the machine as DOS had it, and prints the end message.
#include "program/startup.h"

#include <gtest/gtest.h>

#include "core/main_data.h"
#include "core/palette.h"
#include "hosts/scripted_host.h"
#include "pc/machine.h"

namespace quib {
namespace {

constexpr const char* END_LINE = "this was quib by morvane first presented at the ombra 9.\n";

struct ProgramRun {
  pc::ScriptedHost host;
  std::unique_ptr<pc::Machine> machine;
  int code = -1;

  explicit ProgramRun(pc::MachineConfig config = {}) : machine(std::make_unique<pc::Machine>(host, config)) {}
  void start() { code = machine->run(&program_entry); }
  void expect_clean_end() const {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(host.printed, END_LINE);
    EXPECT_EQ(machine->vga().mode, pc::VIDEO_MODE_TEXT);
    EXPECT_EQ(machine->get_vector(pc::KEYBOARD_VECTOR), &pc::Machine::bios_keyboard_handler);
    EXPECT_EQ(machine->get_vector(pc::TIMER_VECTOR), &pc::Machine::bios_timer_handler);
    EXPECT_EQ(machine->pit().divisor(), 65536u);
  }
};

TEST(Startup, TheEndMessageIsOneLineWithoutALineBreakAndThePromptBeginsTheNext) {
  const std::string stored = end_message;
  EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(stored.back(), '$');
  // What the terminal shows: the message, then the line end that DOS's prompt adds.
  ProgramRun run;
  run.machine->schedule_key(0, pc::SCAN_ESC);
  run.start();
  EXPECT_EQ(run.host.printed, stored.substr(0, stored.size() - 1) + "\n");
}

TEST(Startup, EscDuringTheShowEndsItCleanly) {
  for (pc::machine_ns at_ms : {0, 1, 15, 2000, 7777}) {
    ProgramRun run;
    run.machine->schedule_key(at_ms * pc::NS_PER_MS, pc::SCAN_ESC);
    run.start();
    run.expect_clean_end();
    EXPECT_GE(run.machine->now(), at_ms * pc::NS_PER_MS);
    EXPECT_LT(run.machine->now(), at_ms * pc::NS_PER_MS + 20 * pc::NS_PER_MS);
  }
}

TEST(Startup, EscInTheMiddleOfStartUpEndsItWithTheTimerUntouched) {
  // Esc at each of the first port accesses of start-up: inside the player's calls,
  // the mode set and the palette upload.
  for (int press_at : {1, 2, 10, 100, 700}) {
    ProgramRun run(pc::MachineConfig{0x220, false});
    int accesses = 0;
    bool pressed = false;
    run.machine->on_port_access = [&](std::uint16_t, std::uint32_t, int, bool) {
      if (!pressed && ++accesses == press_at) {
        pressed = true;
        run.machine->press_key_now(pc::SCAN_ESC);
      }
    };
    run.start();
    run.expect_clean_end();
    EXPECT_EQ(run.machine->now(), 0);
  }
}

TEST(Startup, OtherKeysAndReleasesDoNothing) {
  ProgramRun run;
  const std::uint8_t codes[] = {0x1E, 0x9E, 0x39, 0xB9, pc::SCAN_ESC | pc::BREAK_BIT, 0xE0, 0x48};
  for (std::uint8_t code : codes) run.machine->schedule_key(100 * pc::NS_PER_MS, code);
  run.machine->schedule_key(600 * pc::NS_PER_MS, pc::SCAN_ESC);
  run.start();
  run.expect_clean_end();
  EXPECT_GE(run.machine->now(), 600 * pc::NS_PER_MS);
  EXPECT_EQ(run.machine->bios_keys_queued(), 0);  // nothing reached the BIOS queue
}

TEST(Startup, AKeyPendingBeforeStartUpEndsTheFirstFrame) {
  ProgramRun run(pc::MachineConfig{0, true});
  run.start();
  run.expect_clean_end();
  EXPECT_EQ(run.machine->now(), 0);  // scene 1's first key poll, before its first wait
}

TEST(Startup, RunsAgainInTheSameProcessFromTheSameState) {
  for (int i = 0; i < 2; ++i) {
    ProgramRun run;
    run.machine->schedule_key(300 * pc::NS_PER_MS, pc::SCAN_ESC);
    run.start();
    run.expect_clean_end();
  }
}

TEST(Palette, StartUpPaletteShowsRampColours5To43AsEntries10To48) {
  pc::ScriptedHost host;
  pc::Machine machine(host);
  build_startup_palette();
  const auto& dac = machine.vga().dac;
  for (int entry = 0; entry < 256; ++entry)
    for (int k = 0; k < 3; ++k) {
      const int expected = entry >= 10 && entry <= 48 ? ramp_palette[static_cast<std::size_t>((entry - 5) * 3 + k)] : 0;
      EXPECT_EQ(dac[static_cast<std::size_t>(entry * 3 + k)], expected) << entry;
    }
}

TEST(Palette, RampPaletteFillsEntries0To95) {
  pc::ScriptedHost host;
  pc::Machine machine(host);
  load_ramp_palette();
  const auto& dac = machine.vga().dac;
  for (std::size_t i = 0; i < 288; ++i) EXPECT_EQ(dac[i], ramp_palette[i]);
  for (std::size_t i = 288; i < 768; ++i) EXPECT_EQ(dac[i], 0);
  EXPECT_EQ(ramp_palette[23 * 3 + 2], 54);  // colour 23 is (63, 63, 54), and the ramp repeats
  EXPECT_EQ(ramp_palette[(48 + 23) * 3 + 2], 54);
}

}  // namespace
}  // namespace quib
