/*
 * Counts clock ticks and stores keystrokes, acknowledging each interrupt last.
 */
#include "pc/bios.h"

#include "pc/machine.h"

namespace pc {

// A handler that chains here leaves the acknowledgement to this one.
void Bios::timer_handler() {
  Machine& m = Machine::current();
  ++m.bios().clock_ticks_;
  m.out8(PIC_COMMAND, END_OF_INTERRUPT);
}

void Bios::keyboard_handler() {
  Machine& m = Machine::current();
  m.keyboard().store_keystroke(m.in8(KEYBOARD_DATA));
  m.out8(PIC_COMMAND, END_OF_INTERRUPT);
}

}  // namespace pc
