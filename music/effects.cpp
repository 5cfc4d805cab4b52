#include "music/effects.h"

#include "music/music.h"
#include "music/tables.h"
#include "music/timer_isr.h"

namespace quib {

namespace {

constexpr std::uint16_t MAX_VOLUME = 63;

std::uint8_t high_nibble(std::uint8_t value) { return static_cast<std::uint8_t>(value >> 4); }
std::uint8_t low_nibble(std::uint8_t value) { return static_cast<std::uint8_t>(value & 0x0F); }

std::uint16_t clamp_volume(int volume) {
  if (volume < 0) return 0;
  return static_cast<std::uint16_t>(volume > MAX_VOLUME ? MAX_VOLUME : volume);
}

std::uint16_t clamp_period(int period, const ChannelRecord& ch) {
  if (period < lowest_period(ch)) return lowest_period(ch);
  if (period > highest_period(ch)) return highest_period(ch);
  return static_cast<std::uint16_t>(period);
}

void pitch_from_period(ChannelRecord& ch) { ch.pitch_value = music_data.pitch_table[ch.period]; }

void tone_portamento_step(ChannelRecord& ch, std::uint8_t speed) {
  const int target = ch.portamento_target;
  int period = ch.period;
  if (period < target) {
    period = period + speed < target ? period + speed : target;
  } else if (period > target) {
    period = period - speed > target ? period - speed : target;  // an underflow also stops at the target
  }
  ch.period = static_cast<std::uint16_t>(period);
  pitch_from_period(ch);
}

void vibrato_step(ChannelRecord& ch, std::uint8_t speed, std::uint8_t depth) {
  // The position advances before it is used; a full wave is 256.
  ch.vibrato_position = static_cast<std::uint8_t>(ch.vibrato_position + 4 * speed);
  const int i = (ch.vibrato_position / 4) % 32;
  const int delta = vibrato_table[i] * depth / 128;  // 0..29
  // Bit 7 is the half of the wave: the first half lowers the period (raises the pitch).
  const int period = (ch.vibrato_position & 0x80) == 0 ? ch.period - delta : ch.period + delta;
  ch.pitch_value = music_data.pitch_table[clamp_period(period, ch)];  // the base period stays
}

// Effects 5 and 6 slide by x - y; effect A gives x priority instead. Both as intended.
void volume_slide_difference(ChannelRecord& ch, std::uint8_t parameter) {
  ch.volume = clamp_volume(ch.volume + high_nibble(parameter) - low_nibble(parameter));
}

void row_tick_extended(ChannelRecord& ch) {
  const std::uint8_t x = low_nibble(ch.effect_parameter);
  switch (high_nibble(ch.effect_parameter)) {
    // Fine portamento changes only the period: this row's pitch value was already
    // taken from the period before, so the card hears the change later (intended).
    case EXTENDED_FINE_PORTAMENTO_UP: {
      const int period = ch.period - x;
      ch.period = period < lowest_period(ch) ? lowest_period(ch) : static_cast<std::uint16_t>(period);
      break;
    }
    case EXTENDED_FINE_PORTAMENTO_DOWN: {
      const int period = ch.period + x;
      ch.period = period > highest_period(ch) ? highest_period(ch) : static_cast<std::uint16_t>(period);
      break;
    }
    case EXTENDED_FINE_VOLUME_UP: ch.volume = clamp_volume(ch.volume + x); break;
    case EXTENDED_FINE_VOLUME_DOWN: ch.volume = clamp_volume(ch.volume - x); break;
    default: break;
  }
}

void set_speed_or_tempo(std::uint8_t xx) {
  if (xx == 0) return;
  if (xx < 32) {
    music_data.speed = xx;
    music_data.tick_countdown = xx;  // the current row already lasts xx ticks
    return;
  }
  set_tick_rate(static_cast<std::uint16_t>(2 * xx / 5));  // 32..255 give 12..102 ticks a second
}

void effect_tick_extended(ChannelRecord& ch) {
  const std::uint8_t x = low_nibble(ch.effect_parameter);
  switch (high_nibble(ch.effect_parameter)) {
    case EXTENDED_RETRIGGER:
      // Restarts at ticks x, 2x, ...; x = 0 never matches, since ticks_in_row is 1 or more here.
      if (ch.ticks_in_row == x) {
        ch.ticks_in_row = 0;
        ch.trigger_state = TRIGGER_NOTE;
      }
      break;
    // The marks act on every effect tick of their row and never at the row tick.
    case EXTENDED_SYNC: sync_byte = x; break;
    case EXTENDED_SYNC_7F: sync_byte = SYNC_FROM_ED; break;
    default: break;
  }
}

}  // namespace

bool is_sync_effect(std::uint8_t effect_number, std::uint8_t parameter) {
  return effect_number == EFFECT_EXTENDED &&
         (high_nibble(parameter) == EXTENDED_SYNC || high_nibble(parameter) == EXTENDED_SYNC_7F);
}

std::uint16_t lowest_period(const ChannelRecord& ch) { return period_table[ch.finetune][LAST_NOTE]; }
std::uint16_t highest_period(const ChannelRecord& ch) { return period_table[ch.finetune][0]; }

std::uint8_t note_of_period(std::uint16_t period) {
  // Deliberate guard: note_table ends at 856. Longer periods (pattern periods above
  // 856, or the lowest notes of negative finetunes, up to 907) are taken as note 0.
  if (period >= NOTE_ENTRIES) return 0;
  return note_table[period];
}

void row_tick_action(ChannelRecord& ch) {
  const std::uint8_t parameter = ch.effect_parameter;
  const std::uint8_t x = high_nibble(parameter);
  const std::uint8_t y = low_nibble(parameter);
  switch (ch.effect_number) {
    case EFFECT_ARPEGGIO: {
      const int n = note_of_period(ch.period);
      const auto& row = period_table[ch.finetune];
      ch.arpeggio_periods[0] = row[n];
      ch.arpeggio_periods[1] = row[n + x > LAST_NOTE ? LAST_NOTE : n + x];
      ch.arpeggio_periods[2] = row[n + y > LAST_NOTE ? LAST_NOTE : n + y];
      break;
    }
    case EFFECT_TONE_PORTAMENTO: {
      const std::uint8_t speed = parameter == 0 ? ch.portamento_speed_memory : parameter;
      ch.portamento_speed_memory = speed;
      ch.effect_parameter = speed;
      break;
    }
    case EFFECT_VIBRATO: {
      const std::uint8_t depth = y == 0 ? ch.vibrato_depth_memory : y;
      const std::uint8_t speed = x == 0 ? ch.vibrato_speed_memory : static_cast<std::uint8_t>(parameter & 0xF0);
      ch.vibrato_depth_memory = depth;
      ch.vibrato_speed_memory = speed;
      ch.effect_parameter = static_cast<std::uint8_t>(speed | depth);
      break;
    }
    case EFFECT_SAMPLE_OFFSET: {
      const std::uint16_t offset = static_cast<std::uint16_t>(parameter * 256);
      // Beyond the end it plays from the last byte.
      ch.pending_offset = offset < ch.end ? offset : static_cast<std::uint16_t>(ch.end - 1);
      break;
    }
    case EFFECT_POSITION_JUMP:
      song_row = ROWS_PER_PATTERN - 1;  // the pattern at position xx starts after this row
      song_order = parameter;
      break;
    case EFFECT_SET_VOLUME: ch.volume = clamp_volume(parameter); break;
    case EFFECT_PATTERN_BREAK: {
      song_row = ROWS_PER_PATTERN - 1;
      const std::uint8_t capped = parameter > 0x63 ? std::uint8_t{0x63} : parameter;  // 0x80 starts at row 63
      const int row = 10 * high_nibble(capped) + low_nibble(capped);                  // two decimal digits
      // Deliberate guard: a digit above 9 (0x5E, 0x5F) names row 64 or 65, past the
      // pattern's end; such a break starts the next pattern at row 0.
      music_data.break_row = static_cast<std::uint16_t>(row < ROWS_PER_PATTERN ? row : 0);
      break;
    }
    case EFFECT_EXTENDED: row_tick_extended(ch); break;
    case EFFECT_SPEED: set_speed_or_tempo(parameter); break;
    default: break;  // 1, 2, 5, 6, 7, 8, A: nothing at the row tick
  }
}

void effect_tick_action(ChannelRecord& ch) {
  const std::uint8_t parameter = ch.effect_parameter;
  switch (ch.effect_number) {
    case EFFECT_ARPEGGIO:
      ch.pitch_value = music_data.pitch_table[ch.arpeggio_periods[ch.arpeggio_step]];  // the base period stays
      break;
    case EFFECT_PORTAMENTO_UP: {
      const int period = ch.period - parameter;
      ch.period = period < lowest_period(ch) ? lowest_period(ch) : static_cast<std::uint16_t>(period);
      pitch_from_period(ch);
      break;
    }
    case EFFECT_PORTAMENTO_DOWN: {
      const int period = ch.period + parameter;
      ch.period = period > highest_period(ch) ? highest_period(ch) : static_cast<std::uint16_t>(period);
      pitch_from_period(ch);
      break;
    }
    case EFFECT_TONE_PORTAMENTO: tone_portamento_step(ch, parameter); break;
    case EFFECT_VIBRATO: vibrato_step(ch, high_nibble(parameter), low_nibble(parameter)); break;
    case EFFECT_TONE_PORTAMENTO_SLIDE:
      volume_slide_difference(ch, parameter);
      tone_portamento_step(ch, ch.portamento_speed_memory);
      break;
    case EFFECT_VIBRATO_SLIDE:
      volume_slide_difference(ch, parameter);
      vibrato_step(ch, high_nibble(ch.vibrato_speed_memory), ch.vibrato_depth_memory);
      break;
    case EFFECT_VOLUME_SLIDE: {
      const std::uint8_t x = high_nibble(parameter);
      ch.volume = clamp_volume(x != 0 ? ch.volume + x : ch.volume - low_nibble(parameter));
      break;
    }
    case EFFECT_EXTENDED: effect_tick_extended(ch); break;
    default: break;  // 7, 8, 9, B, C, D, F: nothing on effect ticks
  }
}

}  // namespace quib
