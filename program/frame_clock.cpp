#include "program/frame_clock.h"

#include "music/music.h"
#include "platform/platform.h"
#include "program/shutdown.h"

namespace quib {

std::uint16_t read_elapsed_steps() {
  // Interrupts off around the read and the clearing, so no millisecond is lost or
  // counted twice.
  pc::disable_interrupts();
  const std::uint32_t ticks = frame_ticks;
  frame_ticks = 0;
  pc::enable_interrupts();
  // Only the low 16 bits count; the remainder is dropped, not carried over.
  const auto steps = static_cast<std::uint16_t>(static_cast<std::uint16_t>(ticks) / STEP_MS);
  return steps == 0 ? std::uint16_t{1} : steps;
}

void key_poll() {
  if (pc::bios_key_pending()) shutdown();
}

}  // namespace quib
