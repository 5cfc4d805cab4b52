#include "pc/keyboard.h"

namespace pc {

void Keyboard::arrive_next() {
  const auto key = scheduled_.begin();
  data_ = key->second;
  scheduled_.erase(key);
}

namespace {
// Shift, Ctrl, Alt and the lock keys: the BIOS keeps them in its shift flags, not
// in the queue, as a PC's keyboard handler does.
bool is_shift_key(std::uint8_t code) {
  switch (code) {
    case 0x1D:  // Ctrl
    case 0x2A:  // left Shift
    case 0x36:  // right Shift
    case 0x38:  // Alt
    case 0x3A:  // Caps Lock
    case 0x45:  // Num Lock
    case 0x46:  // Scroll Lock
      return true;
    default: return false;
  }
}
}  // namespace

void Keyboard::store_keystroke(std::uint8_t code) {
  if ((code & BREAK_BIT) != 0 || is_shift_key(code)) return;
  if (bios_keys_queued_ < BIOS_QUEUE_KEYS) ++bios_keys_queued_;
}

void Keyboard::restore_from(const Keyboard& restored) {
  data_ = restored.data_;
  bios_keys_queued_ = restored.bios_keys_queued_;
}

}  // namespace pc
