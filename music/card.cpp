#include "music/card.h"

#include "music/music_data.h"
#include "music/tables.h"
#include "platform/platform.h"

namespace quib {

namespace {

std::uint16_t port(std::uint16_t offset) { return static_cast<std::uint16_t>(music_data.gus_base + offset); }

void select_register(std::uint8_t reg) { pc::out8(port(GUS_REGISTER_SELECT), reg); }

// Seven reads of port 0x300: the probe's delay, before the base port is known.
void probe_delay() {
  for (int i = 0; i < 7; ++i) pc::in8(PROBE_DELAY_PORT);
}

constexpr std::uint16_t FIRST_BASE = 0x210;
constexpr std::uint16_t PAST_LAST_BASE = 0x270;  // 0x260 is the last base tried
constexpr std::uint8_t RESET_HOLD = 0;
constexpr std::uint8_t RESET_RUN = 1;
constexpr std::uint8_t RESET_RUN_WITH_OUTPUT = 7;  // run, output converter and card interrupts on
constexpr std::uint8_t MIX_OUTPUT_ON = 1;          // line input off
constexpr std::uint8_t MIX_OUTPUT_OFF = 3;
// 0xC0 OR (voices - 1): 20 active voices.
constexpr std::uint8_t ACTIVE_VOICES_VALUE = 0xC0 | (ACTIVE_VOICES - 1);

}  // namespace

bool gus_present() { return music_data.gus_missing == 0; }

void gus_select_voice(int voice) { pc::out8(port(GUS_VOICE_SELECT), static_cast<std::uint8_t>(voice)); }

void gus_write8(std::uint8_t reg, std::uint8_t value) {
  select_register(reg);
  pc::out8(port(GUS_DATA_HIGH), value);
}

void gus_write16(std::uint8_t reg, std::uint16_t value) {
  select_register(reg);
  pc::out16(port(GUS_DATA_LOW), value);
}

std::uint8_t gus_read8(std::uint8_t reg) {
  select_register(reg);
  return pc::in8(port(GUS_DATA_HIGH));
}

std::uint16_t gus_read16(std::uint8_t reg) {
  select_register(reg);
  return pc::in16(port(GUS_DATA_LOW));
}

void gus_write_address(std::uint8_t high_reg, std::uint32_t address) {
  // High register: address bits 19..7 in its bits 12..0. Low register: bits 6..0 in
  // its bits 15..9; the bits below are the position's fraction, written as 0.
  gus_write16(high_reg, static_cast<std::uint16_t>((address >> 7) & 0x1FFF));
  gus_write16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((address & 0x7F) << 9));
}

void gus_poke(std::uint32_t address, std::uint8_t value) {
  gus_write16(REG_DRAM_LOW, static_cast<std::uint16_t>(address));
  gus_write8(REG_DRAM_HIGH, static_cast<std::uint8_t>((address >> 16) & 0x0F));
  pc::out8(port(GUS_DRAM_DATA), value);
}

std::uint8_t gus_peek(std::uint32_t address) {
  gus_write16(REG_DRAM_LOW, static_cast<std::uint16_t>(address));
  gus_write8(REG_DRAM_HIGH, static_cast<std::uint8_t>((address >> 16) & 0x0F));
  return pc::in8(port(GUS_DRAM_DATA));
}

void io_delay() {
  for (int i = 0; i < 6; ++i) pc::in8(port(GUS_MIX_CONTROL));
}

void gus_probe() {
  // gus_missing stays 1 while the bases are tried (see music_data.h) and turns 0 only
  // when one answers; the outcome is the same as clearing it first.
  music_data.gus_missing = 1;
  for (music_data.gus_base = FIRST_BASE; music_data.gus_base < PAST_LAST_BASE;
       music_data.gus_base = static_cast<std::uint16_t>(music_data.gus_base + 0x10)) {
    gus_write8(REG_RESET, RESET_HOLD);
    probe_delay();
    probe_delay();
    gus_write8(REG_RESET, RESET_RUN);
    // A device that ignores address bits 16..19 reads back the 0x55 and is no card.
    gus_poke(0x00000, 0xAA);
    gus_poke(0x10000, 0x55);
    const std::uint8_t v = gus_peek(0x00000);
    gus_poke(0x00000, 0);
    gus_write8(REG_RESET, RESET_HOLD);  // the card is left in reset until the set-up
    if (v == 0xAA) {
      music_data.gus_missing = 0;
      return;
    }
  }
}

void gus_setup() {
  if (!gus_present()) return;
  gus_write8(REG_RESET, RESET_HOLD);
  io_delay();
  gus_write8(REG_RESET, RESET_RUN);
  io_delay();
  gus_write8(REG_DMA_CONTROL, 0);
  gus_write8(REG_TIMER_CONTROL, 0);
  gus_write8(REG_SAMPLING_CONTROL, 0);
  gus_write8(REG_ACTIVE_VOICES, ACTIVE_VOICES_VALUE);
  // Reading the status and the three interrupt sources clears them.
  pc::in8(port(GUS_IRQ_STATUS));
  gus_read8(REG_DMA_CONTROL);
  gus_read8(REG_SAMPLING_CONTROL);
  gus_read8(REG_READ_VOICE_IRQ);
  for (int voice = CARD_VOICES - 1; voice >= 0; --voice) {
    gus_select_voice(voice);
    gus_write8(REG_VOICE_CONTROL, VOICE_STOP);
    gus_write8(REG_RAMP_CONTROL, RAMP_STOP);
  }
  gus_read8(REG_DMA_CONTROL);
  gus_read8(REG_SAMPLING_CONTROL);
  gus_read8(REG_READ_VOICE_IRQ);
  gus_write8(REG_RESET, RESET_RUN_WITH_OUTPUT);
  for (int voice = 0; voice < ACTIVE_VOICES; ++voice) {
    gus_select_voice(voice);
    gus_write8(REG_RAMP_RATE, RAMP_RATE);
    gus_write16(REG_VOLUME, volume_table[0]);
  }
}

void gus_upload_sample(const std::uint8_t* bytes, std::uint16_t length) {
  // Deliberate guard: a body of 32,768 words or more wraps the 16-bit byte count,
  // possibly to 0, and then has no last byte to repeat; it uploads nothing.
  if (length == 0) return;
  // The write address advances with or without a card, so the samples' card
  // addresses are the same either way; only the port accesses are skipped.
  std::uint32_t& address = music_data.card_write_address;
  const bool card = gus_present();
  for (std::uint16_t i = 0; i < length; ++i, ++address)
    if (card) gus_poke(address, bytes[i]);
  // One more copy of the last byte: the card interpolates with the byte after the
  // position, also on the last one.
  if (card) gus_poke(address, bytes[length - 1]);
  ++address;
}

void gus_set_pan() {
  if (!gus_present()) return;
  for (int voice = 0; voice < music_data.channel_count; ++voice) {
    gus_select_voice(voice);
    gus_write8(REG_PAN, pan_table[music_data.channel_count][voice]);
  }
}

void gus_output_on() {
  if (gus_present()) pc::out8(port(GUS_MIX_CONTROL), MIX_OUTPUT_ON);
}

void gus_output_off() {
  if (gus_present()) pc::out8(port(GUS_MIX_CONTROL), MIX_OUTPUT_OFF);
}

void gus_stop_voices() {
  if (!gus_present()) return;
  for (int voice = ACTIVE_VOICES - 1; voice >= 0; --voice) {
    gus_select_voice(voice);
    gus_write8(REG_VOICE_CONTROL, VOICE_STOP);
    gus_write8(REG_RAMP_CONTROL, RAMP_STOP);
  }
}

}  // namespace quib
