#include "music/timer_isr.h"

#include "music/music.h"
#include "music/music_data.h"
#include "music/sequencer.h"
#include "music/voice_phases.h"
#include "platform/platform.h"

namespace quib {

namespace {
constexpr std::uint16_t PIC_COMMAND = 0x20;
constexpr std::uint8_t END_OF_INTERRUPT = 0x20;
constexpr std::uint16_t RAMP_DOWN_AFTER = 4;  // interrupts after a tick
constexpr std::uint16_t VOICE_UPDATE_AFTER = 5;
constexpr std::uint32_t INTERRUPTS_PER_SECOND = 1000;
}  // namespace

void set_tick_rate(std::uint16_t ticks_per_second) {
  // floor(rate * 2^32 / 1000) as two 16-bit long divisions: (rate * 65536) / 1000
  // gives the high word, the remainder times 65536 divided again the low word. The
  // rounding down makes a tick at 50 per second come every 20 interrupts, with one
  // extra interrupt only after some 13 million ticks.
  const std::uint32_t high_dividend = std::uint32_t{ticks_per_second} << 16;
  const std::uint32_t high = high_dividend / INTERRUPTS_PER_SECOND;
  const std::uint32_t low = ((high_dividend % INTERRUPTS_PER_SECOND) << 16) / INTERRUPTS_PER_SECOND;
  music_data.tick_fraction = (high << 16) | low;
}

void timer_isr() {
  MusicData& d = music_data;
  // The interrupt that goes on to the previous handler is acknowledged by that handler.
  const bool chain = d.bios_countdown == 1;
  if (!chain) pc::out8(PIC_COMMAND, END_OF_INTERRUPT);
  pc::enable_interrupts();  // the keyboard is served while the player works

  ++frame_ticks;
  ++d.irq_since_tick;
  const std::uint32_t before = d.tick_accumulator;
  d.tick_accumulator += d.tick_fraction;  // wraps; the carry out of bit 31 is a tick
  if (d.tick_accumulator < before) {
    d.irq_since_tick = 0;
    sequencer_tick();
  } else if (d.irq_since_tick == RAMP_DOWN_AFTER) {
    ramp_down_phase();
  } else if (d.irq_since_tick == VOICE_UPDATE_AFTER) {
    voice_update_phase();
  }

  if (--d.bios_countdown == 0) {
    d.bios_countdown = BIOS_EVERY;
    d.saved_timer_vector();  // keeps the DOS clock going (18.18 instead of 18.21 times a second)
  }
}

}  // namespace quib
