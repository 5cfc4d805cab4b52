// DOS as the program meets it (interrupt 21h): the memory calls (4Ah, 48h, 49h) on
// the conventional memory arena, print (09h) to the host's terminal, and terminate
// (4Ch). A DOS call that fails does what DOS does: an allocation it refuses gives no
// block, a resize it refuses leaves the program's block as it was, and a free of
// anything but an allocated block changes nothing (pc/dos_memory.h).
#pragma once

#include <cstdint>

#include "pc/dos_memory.h"
#include "pc/host.h"

namespace pc {

// Thrown by DOS function 4Ch and caught by Machine::run: terminating unwinds the
// program's stack, whatever it was doing (an interrupt handler included).
struct ProgramExit {
  int return_code;
};

class Dos {
 public:
  explicit Dos(Host& host) : host_(host) {}

  DosMemory& memory() { return memory_; }
  const DosMemory& memory() const { return memory_; }

  // Function 09h: text up to (not including) the first '$'.
  void print(const char* dollar_terminated);
  // Function 4Ch: throws ProgramExit.
  [[noreturn]] void terminate(std::uint8_t return_code);

  // The terminal and the arena of `restored`, with the arena's storage kept where it
  // is (the program holds pointers into it).
  void restore_from(const Dos& restored);

  // The terminal's fields one by one, for snapshots: `visit(field, ...)` on `dos`,
  // const or not. The arena saves itself (DosMemory::save_state).
  template <class Self, class Visit>
  static auto fields(Self& dos, Visit&& visit) {
    return visit(dos.line_open_);
  }

 private:
  Host& host_;
  DosMemory memory_;
  bool line_open_ = false;  // the terminal's last line has text but no line end yet
};

}  // namespace pc
