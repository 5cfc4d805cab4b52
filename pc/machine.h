// The emulated PC: the machine clock, the bus that takes each port to its device,
// and interrupt delivery, with the devices behind them (each in a file of its own).
//
// One Machine is one power-on. `run` starts the program on it and returns its
// return code once DOS function 4Ch (or `shutdown`) ends it. Machine time passes
// only in `advance_to`: inside the retrace polls of the program, or when a test or
// a host moves it on. Interrupt handlers run right there, at their due time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/gf1.h"
#include "pc/host.h"
#include "pc/interrupt_controller.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/pit.h"
#include "pc/vga.h"
#include "platform/platform.h"

namespace pc {

inline constexpr std::uint16_t DELAY_PORT = 0x300;

struct MachineConfig {
  // Base port of the sound card, or 0 for none (the probe then finds nothing).
  std::uint16_t gf1_base = 0;
  // A keystroke already waiting in the BIOS queue when the program starts.
  bool key_pending_at_start = false;
};

class Machine {
 public:
  Machine(Host& host, MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine the pc:: calls of this thread go to.
  static Machine& current();

  // Runs `program` (the program's entry; it never returns normally) and returns
  // its return code.
  int run(void (*program)());

  machine_ns now() const { return now_; }
  // Lets machine time pass up to `t`, delivering every interrupt and retrace on the way.
  void advance_to(machine_ns t);

  // Keys: a make code (scan code) or break code (scan code | 0x80) arriving at time t.
  void schedule_key(machine_ns t, std::uint8_t code);
  // A key arriving right now, wherever the program is (for tests that press a key in
  // the middle of a particular operation).
  void press_key_now(std::uint8_t code);

  // Devices, for hosts and tests.
  Vga& vga() { return vga_; }
  Pit& pit() { return pit_; }
  Keyboard& keyboard() { return keyboard_; }
  Bios& bios() { return bios_; }
  DosMemory& dos_memory() { return dos_.memory(); }
  Gf1* gf1() { return gf1_.get(); }
  std::uint16_t gf1_base() const { return config_.gf1_base; }
  Host& host() { return host_; }
  const InterruptController& interrupt_controller() const { return interrupt_controller_; }
  bool interrupts_enabled() const { return interrupts_enabled_; }
  std::int64_t dos_clock_ticks() const { return bios_.clock_ticks(); }
  int bios_keys_queued() const { return keyboard_.bios_keys_queued(); }
  // The snapshot of a retrace that began at this very machine time, if the host
  // wanted it: a viewer who joins here sees that frame first.
  const Snapshot* snapshot_begun_now() const;

  // The machine's state between two of the program's port calls, for snapshots:
  // machine time, the devices (DOS's terminal and arena, VGA memory and DAC, timer,
  // the card), the CPU's interrupt flag, the interrupt controller, the keyboard and
  // the BIOS's clock. Not in it: the interrupt vectors, which the program installs
  // at start-up and keeps to the end (a restore comes after a start-up), and the
  // keys a host has scheduled, which belong to the host's run.
  // Restoring takes all of it or, with a one-line `error`, nothing.
  void save_state(std::vector<std::uint8_t>& out) const;
  bool restore_state(const std::vector<std::uint8_t>& bytes, std::string& error);

  // Observers for tests and the timeline: every port access, the end of every
  // timer interrupt, and every retrace's start (with its number, once the host has
  // had its snapshot).
  std::function<void(std::uint16_t port, std::uint32_t value, int bits, bool write)> on_port_access;
  std::function<void()> after_timer_interrupt;
  std::function<void(std::int64_t retrace)> after_retrace_start;

  // ---- The pc:: interface (platform.h) ----
  std::uint8_t in8(std::uint16_t port);
  std::uint16_t in16(std::uint16_t port);
  void out8(std::uint16_t port, std::uint8_t value);
  void out16(std::uint16_t port, std::uint16_t value);
  interrupt_handler get_vector(std::uint8_t number) const { return vectors_[number]; }
  void set_vector(std::uint8_t number, interrupt_handler handler) { vectors_[number] = handler; }
  void disable_interrupts() { interrupts_enabled_ = false; }
  void enable_interrupts();
  void set_video_mode(std::uint8_t mode) { vga_.set_mode(mode); }
  bool key_pending() const { return keyboard_.bios_keys_queued() > 0; }
  void print(const char* dollar_terminated) { dos_.print(dollar_terminated); }
  // DOS function 4Ch: throws ProgramExit, which Machine::run catches.
  [[noreturn]] void terminate(std::uint8_t return_code) { dos_.terminate(return_code); }

  // The BIOS's own handlers, installed at power-on (pc/bios.h).
  static constexpr void (&bios_timer_handler)() = Bios::timer_handler;
  static constexpr void (&bios_keyboard_handler)() = Bios::keyboard_handler;

 private:
  bool owns_gf1_port(std::uint16_t port) const;
  std::uint8_t read_input_status();
  void raise(int irq);
  void service_interrupts();
  void take_snapshot(std::int64_t index);

  Host& host_;
  MachineConfig config_;
  Machine* previous_current_ = nullptr;

  machine_ns now_ = 0;
  Vga vga_;
  Pit pit_;
  Dos dos_;
  std::unique_ptr<Gf1> gf1_;

  std::array<interrupt_handler, 256> vectors_{};
  bool interrupts_enabled_ = true;  // the CPU's interrupt flag
  InterruptController interrupt_controller_;
  Keyboard keyboard_;
  Bios bios_;

  std::int64_t next_retrace_ = 1;  // the next retrace whose snapshot is due
  machine_ns last_status_read_ = -1;
  std::unique_ptr<Snapshot> snapshot_;
};

}  // namespace pc
