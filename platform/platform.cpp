// The pc:: calls of platform.h, answered by the machine of the calling thread.
#include "platform/platform.h"

#include "pc/machine.h"

namespace pc {

// The machine is looked up anew on each call and nothing is cached here, so the same function
// serves whichever machine is current.
std::uint8_t in8(std::uint16_t port) { return Machine::current().in8(port); }
std::uint16_t in16(std::uint16_t port) { return Machine::current().in16(port); }
void out8(std::uint16_t port, std::uint8_t value) { Machine::current().out8(port, value); }
void out16(std::uint16_t port, std::uint16_t value) { Machine::current().out16(port, value); }

// Points straight into the card's own array, so writes through it bypass the port calls. A mode
// set zeroes that array in place, which leaves the pointer valid.
std::uint8_t* video_memory() { return Machine::current().vga().memory.data(); }

interrupt_handler get_vector(std::uint8_t number) { return Machine::current().get_vector(number); }
void set_vector(std::uint8_t number, interrupt_handler handler) { Machine::current().set_vector(number, handler); }
void disable_interrupts() { Machine::current().disable_interrupts(); }
void enable_interrupts() { Machine::current().enable_interrupts(); }

void dos_resize_memory(std::uint16_t paragraphs) { Machine::current().dos_memory().resize_program(paragraphs); }
// A refusal comes back as nullptr from the arena and is passed on unchanged.
std::uint8_t* dos_allocate(std::uint16_t paragraphs) { return Machine::current().dos_memory().allocate(paragraphs); }
void dos_free(std::uint8_t* block) { Machine::current().dos_memory().free(block); }
void dos_print(const char* dollar_terminated) { Machine::current().print(dollar_terminated); }
// Declared [[noreturn]], so the machine's terminate must not return here.
void dos_terminate(std::uint8_t return_code) { Machine::current().terminate(return_code); }

void bios_set_video_mode(std::uint8_t mode) { Machine::current().set_video_mode(mode); }
bool bios_key_pending() { return Machine::current().key_pending(); }

}  // namespace pc
