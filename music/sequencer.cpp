#include "music/sequencer.h"

#include "music/effects.h"
#include "music/music.h"
#include "music/music_data.h"
#include "music/tables.h"

namespace quib {

namespace {

constexpr std::uint16_t RESTART_LIMIT = 120;  // a restart position from 120 on means position 0
constexpr std::uint16_t MAX_VOLUME = 63;

void start_next_pattern() {
  MusicData& d = music_data;
  // Deliberate guard: a song length above 128 would index past the order table, so
  // the song also wraps at the table's end.
  const std::uint16_t last = d.song_length < ORDER_ENTRIES ? d.song_length : std::uint16_t{ORDER_ENTRIES};
  if (song_order >= last) song_order = d.restart_position < RESTART_LIMIT ? d.restart_position : std::uint16_t{0};
  const std::uint32_t pattern = d.order_table[song_order];
  const std::uint32_t row_bytes = d.channel_count * CELL_BYTES;
  d.row_pointer = pattern * ROWS_PER_PATTERN * row_bytes + d.break_row * row_bytes;
  song_row = d.break_row;
  d.break_row = 0;
  ++song_order;
}

void take_sample(ChannelRecord& ch, std::uint8_t s) {
  const SampleInfo& info = music_data.sample_info[s - 1];
  ch.previous_sample_number = ch.sample_number;
  ch.sample_number = s;
  ch.volume = info.volume > MAX_VOLUME ? MAX_VOLUME : info.volume;  // 64 plays as 63
  ch.trigger_state = TRIGGER_SAMPLE;
  ch.sample_address = info.card_address;
  // Deliberate guard: only the low nibble names a period_table row; a finetune byte
  // above 15 would index past the table.
  ch.finetune = info.finetune & 0x0F;
  ch.end = info.length;
  ch.loop_start = info.loop_start;
  ch.loop_length = info.loop_length;
  ch.voice_mode = VOICE_ONCE;
  if (ch.loop_length > 2) {
    ch.voice_mode = VOICE_LOOP;
    if (ch.loop_start + ch.loop_length <= info.length)
      ch.end = static_cast<std::uint16_t>(ch.loop_start + ch.loop_length);
  }
}

void take_note(ChannelRecord& ch, std::uint16_t period, std::uint8_t effect, std::uint8_t parameter) {
  ch.portamento_target = period_table[ch.finetune][note_of_period(period)];
  if (effect == EFFECT_TONE_PORTAMENTO || effect == EFFECT_TONE_PORTAMENTO_SLIDE) return;  // glide, no restart
  if (effect == EFFECT_EXTENDED && (parameter >> 4) == EXTENDED_SYNC_7F) {
    ch.trigger_state = TRIGGER_NONE;  // EDx: the note (and a sample change with it) is not sent
    return;
  }
  ch.trigger_state = TRIGGER_NOTE;
  ch.vibrato_position = 0;
  ch.period = ch.portamento_target;
  ch.pitch_value = music_data.pitch_table[ch.period];
}

void read_cell(ChannelRecord& ch, const std::uint8_t* cell) {
  ch.sent_volume = ch.volume;
  auto s = static_cast<std::uint8_t>((cell[0] & 0xF0) | (cell[2] >> 4));
  const auto period = static_cast<std::uint16_t>(((cell[0] & 0x0F) << 8) | cell[1]);
  const auto effect = static_cast<std::uint8_t>(cell[2] & 0x0F);
  const std::uint8_t parameter = cell[3];
  // Deliberate guard: the cell's 8 bits can name samples 32..255, which have no
  // record; such a cell names no sample.
  if (s > SAMPLE_COUNT) s = 0;
  if (s != 0) take_sample(ch, s);
  if (period != 0) take_note(ch, period, effect, parameter);
  ch.arpeggio_step = 0;
  ch.effect_number = effect;
  ch.effect_parameter = parameter;
  // Back to the base period after a vibrato or an arpeggio of the row before.
  if (effect >= 7 && !is_sync_effect(effect, parameter)) ch.pitch_value = music_data.pitch_table[ch.period];
  row_tick_action(ch);
  ch.ticks_in_row = 0;
}

}  // namespace

void sequencer_tick() {
  if (--music_data.tick_countdown == 0) {
    row_tick();
  } else {
    effect_tick();
  }
}

void row_tick() {
  MusicData& d = music_data;
  d.tick_countdown = d.speed;
  if (song_row >= ROWS_PER_PATTERN) start_next_pattern();
  const std::uint8_t* row = d.pattern_block + d.row_pointer;
  // In channel order: when two channels set the same song variable, the higher wins.
  for (int c = 0; c < d.channel_count; ++c) read_cell(d.channel_record[c], row + c * CELL_BYTES);
  ++song_row;
  d.row_pointer += d.channel_count * CELL_BYTES;
}

void effect_tick() {
  MusicData& d = music_data;
  for (int c = 0; c < d.channel_count; ++c) {
    ChannelRecord& ch = d.channel_record[c];
    ch.sent_volume = ch.volume;
    ++ch.ticks_in_row;
    ch.arpeggio_step = static_cast<std::uint16_t>((ch.arpeggio_step + 1) % 3);
    if (ch.effect_number == 0 && ch.effect_parameter == 0) continue;
    effect_tick_action(ch);
  }
}

}  // namespace quib
