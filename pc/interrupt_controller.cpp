/*
 * Picks the next interrupt line to deliver and marks it taken.
 */
#include "pc/interrupt_controller.h"

namespace pc {

int InterruptController::next() const {
  for (int irq = 0; irq < IRQ_COUNT; ++irq)
    if (pending_[irq] && !in_service_[irq]) return irq;
  return NONE;
}

void InterruptController::acknowledge(int irq) {
  // Cleared on entry, so a raise during the handler stays pending.
  pending_[irq] = false;
  in_service_[irq] = true;
}

}  // namespace pc
