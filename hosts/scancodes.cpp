/*
 * Turns SDL's physical key positions into single-byte codes, whatever character the host's layout
 * gives the key. Letters go through a table, digits and function keys through arithmetic on
 * consecutive values, and the remaining keys through a switch.
 */
#include "hosts/scancodes.h"

namespace pc {

std::uint8_t pc_scan_code(SDL_Scancode key) {
  // Letters in keyboard order, as the XT numbered them.
  static constexpr std::uint8_t LETTERS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // SDL numbers letters alphabetically, so the table is indexed by letter: Q is entry 16, 0x10.
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return LETTERS[key - SDL_SCANCODE_A];
  // SDL places 0 after 9, as the PC's top row does, so 1 gives 0x02 and 0 gives 0x02 + 9 = 0x0B.
  if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return static_cast<std::uint8_t>(0x02 + (key - SDL_SCANCODE_1));
  // F10 ends the run at 0x44; F11 and F12 fall through to 0.
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10)
    return static_cast<std::uint8_t>(0x3B + (key - SDL_SCANCODE_F1));
  switch (key) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    // Left and right share a code: on a PC keyboard the right one differs only by a prefix byte,
    // which a single returned byte cannot carry.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 0x38;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    // The arrows give the codes they share with the numeric keypad's 8, 4, 6 and 2.
    case SDL_SCANCODE_UP: return 0x48;
    case SDL_SCANCODE_LEFT: return 0x4B;
    case SDL_SCANCODE_RIGHT: return 0x4D;
    case SDL_SCANCODE_DOWN: return 0x50;
    default: return 0;
  }
}

}  // namespace pc
