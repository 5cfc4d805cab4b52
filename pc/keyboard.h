// The keyboard and its controller: each key sends a make code (its scan code) when
// pressed and a break code (scan code | 0x80) when released; the controller holds
// the last code in its data port, 0x60, and raises IRQ 1 for it. The keys a host
// has scheduled wait here for their time. Behind the port sits the BIOS's
// keyboard queue: the keystrokes the BIOS's handler has taken from the port, which
// interrupt 16h looks at.
#pragma once

#include <cstdint>
#include <map>

#include "pc/machine_time.h"

namespace pc {

inline constexpr std::uint16_t KEYBOARD_DATA = 0x60;
inline constexpr std::uint8_t SCAN_ESC = 0x01;
inline constexpr std::uint8_t BREAK_BIT = 0x80;
// The BIOS keyboard queue holds 15 keys.
inline constexpr int BIOS_QUEUE_KEYS = 15;

class Keyboard {
 public:
  // With `key_pending_at_start`, a keystroke is already waiting in the BIOS queue.
  explicit Keyboard(bool key_pending_at_start = false) : bios_keys_queued_(key_pending_at_start ? 1 : 0) {}

  // A code arriving at time t; codes scheduled for the same time arrive in the
  // order they were scheduled.
  void schedule(machine_ns t, std::uint8_t code) { scheduled_.emplace(t, code); }
  bool has_arrival() const { return !scheduled_.empty(); }
  machine_ns next_arrival() const { return scheduled_.begin()->first; }
  // The earliest scheduled code reaches the data port.
  void arrive_next();
  // A code reaching the data port now.
  void arrive(std::uint8_t code) { data_ = code; }
  std::uint8_t read_data() const { return data_; }

  // What the BIOS's handler does with a code it read from the port: a make code is
  // a keystroke for its queue (a full queue drops it); a break code is not, nor are
  // Shift, Ctrl, Alt and the lock keys, which only set its shift flags.
  void store_keystroke(std::uint8_t code);
  int bios_keys_queued() const { return bios_keys_queued_; }

  // For a restored keyboard: a queue of 0 to 15 keys.
  bool is_consistent() const { return bios_keys_queued_ >= 0 && bios_keys_queued_ <= BIOS_QUEUE_KEYS; }
  // The port and the queue of `restored`; the scheduled keys stay this run's (they
  // are the host's).
  void restore_from(const Keyboard& restored);

  // Its fields one by one, for snapshots: `visit(field, ...)` on `keyboard`, const
  // or not. Not in them: the scheduled keys.
  template <class Self, class Visit>
  static auto fields(Self& keyboard, Visit&& visit) {
    return visit(keyboard.data_, keyboard.bios_keys_queued_);
  }

 private:
  std::multimap<machine_ns, std::uint8_t> scheduled_;
  std::uint8_t data_ = 0;
  int bios_keys_queued_ = 0;
};

}  // namespace pc
