// The effects of a pattern cell: what each does at the row tick that reads it and
// at the effect ticks that follow in the same row.
#pragma once

#include "music/music_data.h"

namespace quib {

inline constexpr std::uint8_t EFFECT_ARPEGGIO = 0x0;
inline constexpr std::uint8_t EFFECT_PORTAMENTO_UP = 0x1;
inline constexpr std::uint8_t EFFECT_PORTAMENTO_DOWN = 0x2;
inline constexpr std::uint8_t EFFECT_TONE_PORTAMENTO = 0x3;
inline constexpr std::uint8_t EFFECT_VIBRATO = 0x4;
inline constexpr std::uint8_t EFFECT_TONE_PORTAMENTO_SLIDE = 0x5;
inline constexpr std::uint8_t EFFECT_VIBRATO_SLIDE = 0x6;
inline constexpr std::uint8_t EFFECT_SAMPLE_OFFSET = 0x9;
inline constexpr std::uint8_t EFFECT_VOLUME_SLIDE = 0xA;
inline constexpr std::uint8_t EFFECT_POSITION_JUMP = 0xB;
inline constexpr std::uint8_t EFFECT_SET_VOLUME = 0xC;
inline constexpr std::uint8_t EFFECT_PATTERN_BREAK = 0xD;
inline constexpr std::uint8_t EFFECT_EXTENDED = 0xE;
inline constexpr std::uint8_t EFFECT_SPEED = 0xF;
// Sub-commands of effect E (high nibble of the parameter).
inline constexpr std::uint8_t EXTENDED_FINE_PORTAMENTO_UP = 0x1;
inline constexpr std::uint8_t EXTENDED_FINE_PORTAMENTO_DOWN = 0x2;
inline constexpr std::uint8_t EXTENDED_RETRIGGER = 0x9;
inline constexpr std::uint8_t EXTENDED_FINE_VOLUME_UP = 0xA;
inline constexpr std::uint8_t EXTENDED_FINE_VOLUME_DOWN = 0xB;
inline constexpr std::uint8_t EXTENDED_SYNC = 0xC;     // ECx: sync_byte = x
inline constexpr std::uint8_t EXTENDED_SYNC_7F = 0xD;  // EDx: sync_byte = 0x7F, the note is not played
inline constexpr std::uint8_t SYNC_FROM_ED = 0x7F;

// ECx and EDx: the two sub-commands used as synchronisation marks.
bool is_sync_effect(std::uint8_t effect_number, std::uint8_t parameter);

void row_tick_action(ChannelRecord& ch);
void effect_tick_action(ChannelRecord& ch);

// Period limits of a finetune row: its last (lowest) and first (highest) entry.
std::uint16_t lowest_period(const ChannelRecord& ch);
std::uint16_t highest_period(const ChannelRecord& ch);
// note_table lookup of a period, any period.
std::uint8_t note_of_period(std::uint16_t period);

}  // namespace quib
