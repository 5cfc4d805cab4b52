// The BIOS's interrupt handlers, installed at power-on in vectors 8 and 9 before
// the program installs its own (its timer handler goes on to the BIOS's now and
// then). The timer's counts the DOS time of day, 18.2 times a second at the
// timer's power-on rate; the keyboard's reads the code from the keyboard's port and
// stores the keystrokes in the BIOS queue (pc/keyboard.h). Both acknowledge their
// interrupt. The BIOS's services the program calls are one device's each: set the
// video mode (interrupt 10h) the VGA's, is a key waiting (16h) the keyboard's.
#pragma once

#include <cstdint>

namespace pc {

class Bios {
 public:
  // The DOS time of day: timer interrupts that reached the BIOS's handler.
  std::int64_t clock_ticks() const { return clock_ticks_; }

  // The handlers, on the machine of the calling thread.
  static void timer_handler();
  static void keyboard_handler();

  // For a restored BIOS: a clock that has not gone back past power-on.
  bool is_consistent() const { return clock_ticks_ >= 0; }

  // Its fields one by one, for snapshots: `visit(field, ...)` on `bios`, const or not.
  template <class Self, class Visit>
  static auto fields(Self& bios, Visit&& visit) {
    return visit(bios.clock_ticks_);
  }

 private:
  std::int64_t clock_ticks_ = 0;
};

}  // namespace pc
