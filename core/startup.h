// The program's entry and its single exit.
#pragma once

#include "platform/platform.h"

namespace quib {

// Printed when the show ends, normally or by Esc: one line with no line break of
// its own (the prompt that DOS shows next begins a new line).
inline constexpr const char* end_message = "this was quib by morvane first presented at the ombra 9.$";

// The interrupt 9 handler that was installed before start-up; shutdown and the
// player's memory-failure exit put it back.
extern pc::interrupt_handler saved_keyboard_vector;

// Start-up, then the scenes one after another, then shutdown. Never returns.
[[noreturn]] void program_entry();

// The keyboard interrupt handler: Esc (make code 1) ends the show at once.
void keyboard_isr();

// Stops the music, restores text mode and the keyboard vector, prints the end
// message and ends the program. Never returns; may be entered from an interrupt.
[[noreturn]] void shutdown();

}  // namespace quib
