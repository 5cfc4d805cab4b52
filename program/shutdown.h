// The program's single exit, and the keyboard handler that reaches it on Esc.
#pragma once

namespace quib {

// Printed when the show ends, normally or by Esc: one line with no line break of
// its own (the prompt that DOS shows next begins a new line).
inline constexpr const char* end_message = "this was quib by morvane first presented at the ombra 9.$";

// The keyboard interrupt handler: Esc (make code 1) ends the show at once.
void keyboard_isr();

// Stops the music, restores text mode and the keyboard vector, prints the end
// message and ends the program. Never returns; may be entered from an interrupt.
[[noreturn]] void shutdown();

}  // namespace quib
