// PC keyboard scan codes (set 1, make codes) for the host's keys.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace pc {

// The make code of a key, or 0 for keys the PC keyboard does not have.
std::uint8_t pc_scan_code(SDL_Scancode key);

}  // namespace pc
