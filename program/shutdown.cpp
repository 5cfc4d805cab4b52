#include "program/shutdown.h"

#include "core/main_data.h"
#include "music/music.h"
#include "platform/platform.h"

namespace quib {

namespace {

constexpr std::uint16_t PIC_COMMAND = 0x20;
constexpr std::uint8_t END_OF_INTERRUPT = 0x20;
constexpr std::uint16_t KEYBOARD_DATA = 0x60;
constexpr std::uint8_t SCAN_ESC_MAKE = 1;
constexpr std::uint8_t MODE_TEXT = 0x03;

}  // namespace

void keyboard_isr() {
  pc::out8(PIC_COMMAND, END_OF_INTERRUPT);  // acknowledge first: shutdown may never return here
  const std::uint8_t code = pc::in8(KEYBOARD_DATA);
  // Esc leaves the interrupt frame behind; interrupts stay off until the player's
  // stop turns them on. Every other code, releases and prefixes included, is dropped.
  if (code == SCAN_ESC_MAKE) shutdown();
}

void shutdown() {
  music_stop();
  music_free();
  pc::bios_set_video_mode(MODE_TEXT);
  pc::set_vector(KEYBOARD_VECTOR, saved_keyboard_vector);
  pc::dos_print(end_message);
  pc::dos_terminate(0);  // the program chooses no return code; 0 it is
}

}  // namespace quib
