// The 8259 interrupt controller, as far as the PC's two interrupt sources use it:
// IRQ 0 (the interval timer) and IRQ 1 (the keyboard), at vectors 8 and 9 where the
// BIOS puts them. A line raised while it is already pending stays one interrupt.
// IRQ 0 goes before IRQ 1, and a line is not interrupted by itself while its
// handler runs; any other line may be, once the handler enables interrupts (the
// player's timer handler does, so that the keyboard is served while it works).
// A line's handler run ends at its return: the end-of-interrupt command the
// handlers write to port 0x20 changes nothing here, so a handler that leaves the
// acknowledgement to the one it chains to gets its next interrupt all the same.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr std::uint16_t PIC_COMMAND = 0x20;
inline constexpr std::uint8_t END_OF_INTERRUPT = 0x20;
inline constexpr std::uint8_t TIMER_VECTOR = 8;
inline constexpr std::uint8_t KEYBOARD_VECTOR = 9;

class InterruptController {
 public:
  enum Irq { IRQ_TIMER = 0, IRQ_KEYBOARD = 1, IRQ_COUNT = 2 };
  static constexpr int NONE = -1;

  // The vector a line's interrupt calls: the BIOS maps IRQ 0..7 to vectors 8..15.
  static std::uint8_t vector_of(int irq) { return static_cast<std::uint8_t>(TIMER_VECTOR + irq); }

  void raise(int irq) { pending_[irq] = true; }
  // The line to deliver next: the first pending one whose handler is not running,
  // or NONE.
  int next() const;
  // The CPU takes the line's interrupt: its handler runs until `end(irq)`.
  void acknowledge(int irq);
  void end(int irq) { in_service_[irq] = false; }

  bool pending(int irq) const { return pending_[irq]; }
  bool in_service(int irq) const { return in_service_[irq]; }

  // Its fields one by one, for snapshots: `visit(field, ...)` on `controller`,
  // const or not.
  template <class Self, class Visit>
  static auto fields(Self& controller, Visit&& visit) {
    return visit(controller.pending_, controller.in_service_);
  }

 private:
  std::array<bool, IRQ_COUNT> pending_{};
  std::array<bool, IRQ_COUNT> in_service_{};
};

}  // namespace pc
