#include "pc/keyboard.h"

namespace pc {

void Keyboard::arrive_next() {
  const auto key = scheduled_.begin();
  data_ = key->second;
  scheduled_.erase(key);
}

void Keyboard::store_keystroke(std::uint8_t code) {
  if ((code & BREAK_BIT) == 0 && bios_keys_queued_ < BIOS_QUEUE_KEYS) ++bios_keys_queued_;
}

void Keyboard::restore_from(const Keyboard& restored) {
  data_ = restored.data_;
  bios_keys_queued_ = restored.bios_keys_queued_;
}

}  // namespace pc
