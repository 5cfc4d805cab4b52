// The player's entry points other than music_load (module_loader.cpp).
#include "music/card.h"
#include "music/dos_blocks.h"
#include "music/music.h"
#include "music/music_data.h"
#include "music/tables.h"
#include "music/timer_isr.h"
#include "platform/platform.h"

namespace quib {

namespace {
constexpr std::uint8_t TIMER_VECTOR = 8;
constexpr std::uint16_t PIT_COMMAND = 0x43;
constexpr std::uint16_t PIT_CHANNEL0 = 0x40;
// Channel 0, low byte then high byte, mode 3 (square wave), binary.
constexpr std::uint8_t PIT_CHANNEL0_MODE3 = 0x36;
// 1,193,182 Hz / 1,193 = 1,000.15 interrupts a second.
constexpr std::uint16_t PIT_DIVISOR_1000HZ = 0x04A9;
// Divisor 0 stands for 65,536: the DOS rate of about 18.2 Hz.
constexpr std::uint16_t PIT_DIVISOR_DOS = 0;

void program_timer(std::uint16_t divisor) {
  pc::out8(PIT_COMMAND, PIT_CHANNEL0_MODE3);
  pc::out8(PIT_CHANNEL0, static_cast<std::uint8_t>(divisor & 0xFF));
  pc::out8(PIT_CHANNEL0, static_cast<std::uint8_t>(divisor >> 8));
}
}  // namespace

void music_init() {
  gus_probe();
  build_pitch_table();
  gus_setup();
}

void music_rewind() {
  song_row = ROWS_PER_PATTERN;  // the very next tick starts order position 0
  song_order = 0;
  music_data.speed = 6;
  music_data.tick_countdown = 1;
}

void music_start() {
  MusicData& d = music_data;
  sync_byte = 0;
  pc::disable_interrupts();
  d.bios_countdown = BIOS_EVERY;
  for (int c = 0; c < d.channel_count; ++c) {
    d.channel_record[c].pitch_value = 0;
    d.channel_record[c].volume = 0;
  }
  d.saved_timer_vector = pc::get_vector(TIMER_VECTOR);
  pc::set_vector(TIMER_VECTOR, &timer_isr);
  program_timer(PIT_DIVISOR_1000HZ);
  set_tick_rate(START_TICK_RATE);
  d.tick_accumulator = 0;
  d.irq_since_tick = IRQ_SINCE_TICK_AT_START;  // past 4 and 5: no card phase runs before the first tick
  frame_ticks = 0;
  gus_output_on();
  pc::enable_interrupts();
  module_segment = module_image;
}

void music_stop() {
  MusicData& d = music_data;
  pc::disable_interrupts();
  gus_output_off();
  // The main program may come here from its Esc handler at any point of start-up:
  // the timer and the vector are given back only if music_start took them.
  if (d.saved_timer_vector != nullptr) {
    program_timer(PIT_DIVISOR_DOS);
    pc::set_vector(TIMER_VECTOR, d.saved_timer_vector);
  }
  pc::enable_interrupts();
  gus_stop_voices();
}

void music_free() {
  player_free(music_data.pattern_block);
  music_data.pattern_block = nullptr;
}

}  // namespace quib
