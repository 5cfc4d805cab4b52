// The program's entry: start-up, the scenes, shutdown (program/shutdown.h).
#pragma once

#include "program/shutdown.h"

namespace quib {

// Start-up, then the scenes one after another, then shutdown. Never returns.
[[noreturn]] void program_entry();

}  // namespace quib
