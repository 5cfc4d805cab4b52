// The Gravis UltraSound (GF1) layer: the only code that talks to the card.
// Pattern channel c always plays on card voice c.
#pragma once

#include <cstdint>

namespace quib {

// Ports, relative to gus_base.
inline constexpr std::uint16_t GUS_MIX_CONTROL = 0x000;  // write: mix control; read: a bus delay
inline constexpr std::uint16_t GUS_IRQ_STATUS = 0x006;
inline constexpr std::uint16_t GUS_VOICE_SELECT = 0x102;
inline constexpr std::uint16_t GUS_REGISTER_SELECT = 0x103;
inline constexpr std::uint16_t GUS_DATA_LOW = 0x104;   // 16-bit registers
inline constexpr std::uint16_t GUS_DATA_HIGH = 0x105;  // 8-bit registers
inline constexpr std::uint16_t GUS_DRAM_DATA = 0x107;
inline constexpr std::uint16_t PROBE_DELAY_PORT = 0x300;  // fixed, not relative

// Registers. 0x00..0x0D belong to the selected voice.
inline constexpr std::uint8_t REG_VOICE_CONTROL = 0x00;
inline constexpr std::uint8_t REG_FREQUENCY = 0x01;
inline constexpr std::uint8_t REG_LOOP_START_HIGH = 0x02;  // the low half follows at + 1
inline constexpr std::uint8_t REG_END_HIGH = 0x04;
inline constexpr std::uint8_t REG_RAMP_RATE = 0x06;
inline constexpr std::uint8_t REG_RAMP_START = 0x07;
inline constexpr std::uint8_t REG_RAMP_END = 0x08;
inline constexpr std::uint8_t REG_VOLUME = 0x09;
inline constexpr std::uint8_t REG_POSITION_HIGH = 0x0A;
inline constexpr std::uint8_t REG_PAN = 0x0C;
inline constexpr std::uint8_t REG_RAMP_CONTROL = 0x0D;
inline constexpr std::uint8_t REG_ACTIVE_VOICES = 0x0E;
inline constexpr std::uint8_t REG_DMA_CONTROL = 0x41;
inline constexpr std::uint8_t REG_DRAM_LOW = 0x43;
inline constexpr std::uint8_t REG_DRAM_HIGH = 0x44;
inline constexpr std::uint8_t REG_TIMER_CONTROL = 0x45;
inline constexpr std::uint8_t REG_SAMPLING_CONTROL = 0x49;
inline constexpr std::uint8_t REG_RESET = 0x4C;
inline constexpr std::uint8_t REG_READ_POSITION_HIGH = 0x8A;  // reads of 0x0A / 0x0B
inline constexpr std::uint8_t REG_READ_POSITION_LOW = 0x8B;
inline constexpr std::uint8_t REG_READ_VOICE_IRQ = 0x8F;

// Register values.
inline constexpr std::uint8_t VOICE_STOP = 3;
inline constexpr std::uint8_t RAMP_STOP = 3;
inline constexpr std::uint8_t RAMP_UP = 0x00;
inline constexpr std::uint8_t RAMP_DOWN = 0x40;
inline constexpr std::uint8_t RAMP_RATE = 0x3F;
inline constexpr int ACTIVE_VOICES = 20;
inline constexpr int CARD_VOICES = 32;

// ---- Register and memory access ----
void gus_select_voice(int voice);
void gus_write8(std::uint8_t reg, std::uint8_t value);
void gus_write16(std::uint8_t reg, std::uint16_t value);
std::uint8_t gus_read8(std::uint8_t reg);
std::uint16_t gus_read16(std::uint8_t reg);
// A 20-bit card address into a high / low register pair (high at reg, low at reg + 1).
void gus_write_address(std::uint8_t high_reg, std::uint32_t address);
void gus_poke(std::uint32_t address, std::uint8_t value);
std::uint8_t gus_peek(std::uint32_t address);
// Six reads of the mix-control port: a bus delay.
void io_delay();

// ---- Operations of the player ----
void gus_probe();  // music_init, first part: finds gus_base or sets gus_missing
void gus_setup();  // music_init, last part: reset, 20 active voices, all voices silent
void gus_upload_sample(const std::uint8_t* bytes, std::uint16_t length);  // at the card write address
void gus_set_pan();                                                       // end of music_load
void gus_output_on();                                                     // music_start
void gus_output_off();                                                    // music_stop
void gus_stop_voices();                                                   // music_stop: voices 19 down to 0

// A card is there to talk to (the probe found one).
bool gus_present();

}  // namespace quib
