// The PC as the program sees it: ports, memory, interrupt vectors, DOS and BIOS.
//
// This is the only platform header the logic includes. Behind it sits an emulated
// PC (VGA, keyboard, interval timer, interrupt controller, DOS memory arena, and a
// GF1 sound card when one is fitted). Machine time passes only inside these calls:
// the logic's own work takes none, so every run is reproducible bit for bit.
// Interrupt handlers run on the caller's thread, inside whichever call found them due.
#pragma once

#include <cstdint>

namespace pc {

// ---- Port I/O on the emulated bus -------------------------------------------
// Each port goes to its device: 0x20 interrupt controller, 0x40/0x43 timer,
// 0x60 keyboard, 0x3C8/0x3C9/0x3DA VGA, the GF1 ports at the card's base,
// 0x300 (reads only, a bus delay). Unclaimed ports read as 0xFF.
std::uint8_t in8(std::uint16_t port);
std::uint16_t in16(std::uint16_t port);
void out8(std::uint16_t port, std::uint8_t value);
void out16(std::uint16_t port, std::uint16_t value);

// ---- Memory -------------------------------------------------------------------
// The 64 KB of video memory at segment A000h.
std::uint8_t* video_memory();

// ---- Interrupts ---------------------------------------------------------------
using interrupt_handler = void (*)();
// DOS functions 35h and 25h. Vector 8 is the timer (IRQ 0), vector 9 the keyboard
// (IRQ 1). Before the program installs its own, they hold the BIOS handlers.
interrupt_handler get_vector(std::uint8_t number);
void set_vector(std::uint8_t number, interrupt_handler handler);
// CLI and STI: while interrupts are off no handler runs; due ones wait until STI.
void disable_interrupts();
void enable_interrupts();

// ---- DOS (interrupt 21h) -------------------------------------------------------
// 4Ah: resize the program's own block to the given paragraphs (16 bytes each).
void dos_resize_memory(std::uint16_t paragraphs);
// 48h: a block of the given paragraphs from conventional memory, or nullptr when
// DOS refuses. 49h gives it back.
std::uint8_t* dos_allocate(std::uint16_t paragraphs);
void dos_free(std::uint8_t* block);
// 09h: print text up to (not including) the first '$' on standard output.
void dos_print(const char* dollar_terminated);
// 4Ch: end the program with a return code. Never returns.
[[noreturn]] void dos_terminate(std::uint8_t return_code);

// ---- BIOS ---------------------------------------------------------------------
// Interrupt 10h, function 00h: set the video mode (0x13 graphics, 0x03 text).
void bios_set_video_mode(std::uint8_t mode);
// Interrupt 16h, function 01h: is a keystroke waiting in the BIOS queue?
bool bios_key_pending();

}  // namespace pc
