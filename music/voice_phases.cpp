#include "music/voice_phases.h"

#include "music/card.h"
#include "music/music_data.h"
#include "music/tables.h"

namespace quib {

namespace {

std::uint8_t high_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

// The voice is about to jump or restart, so its current sound is faded out first.
bool about_to_restart(const ChannelRecord& ch) {
  switch (ch.trigger_state) {
    case TRIGGER_NOTE: return true;
    case TRIGGER_SAMPLE: return ch.sample_number != ch.previous_sample_number;
    case TRIGGER_NONE: return ch.pending_offset != 0;
    default: return false;
  }
}

void write_end_and_loop(const ChannelRecord& ch) {
  gus_write_address(REG_END_HIGH, ch.sample_address + ch.end);
  gus_write_address(REG_LOOP_START_HIGH, ch.sample_address + ch.loop_start);
}

// Where the voice stands in the sample it played before the change, in bytes from
// that sample's start, limited to the new sample's last byte.
std::uint16_t offset_into_previous_sample(const ChannelRecord& ch) {
  const std::uint16_t high = gus_read16(REG_READ_POSITION_HIGH);
  const std::uint16_t low = gus_read16(REG_READ_POSITION_LOW);
  const auto position = static_cast<std::uint16_t>((high << 7) | ((low >> 9) & 0x7F));
  // Deliberate guard: with no sample before (previous number 0) there is no card
  // address to measure from; the new sample then plays from its start.
  std::uint16_t previous_start = position;
  if (ch.previous_sample_number != 0)
    previous_start = static_cast<std::uint16_t>(music_data.sample_info[ch.previous_sample_number - 1].card_address);
  auto offset = static_cast<std::uint16_t>(position - previous_start);  // modulo 65,536
  if (offset >= ch.end) offset = static_cast<std::uint16_t>(ch.end - 1);
  return offset;
}

void update_position(ChannelRecord& ch) {
  const bool sample_changed = ch.sample_number != ch.previous_sample_number;
  if (ch.trigger_state == TRIGGER_NOTE) {
    gus_write8(REG_VOICE_CONTROL, VOICE_STOP);
    io_delay();
    gus_write_address(REG_POSITION_HIGH, ch.sample_address + ch.pending_offset);
    io_delay();
    // With an unchanged sample number the end and loop registers still hold its values.
    if (sample_changed) {
      write_end_and_loop(ch);
      gus_write8(REG_VOICE_CONTROL, VOICE_STOP);
    }
  } else if (ch.trigger_state == TRIGGER_SAMPLE && sample_changed) {
    // The voice plays on with the new sample from the same place.
    const std::uint16_t offset = offset_into_previous_sample(ch);
    if (ch.pending_offset == 0) ch.pending_offset = offset;
    gus_write_address(REG_POSITION_HIGH, ch.sample_address + ch.pending_offset);
    io_delay();
    write_end_and_loop(ch);
    gus_write8(REG_VOICE_CONTROL, static_cast<std::uint8_t>(ch.voice_mode));
    io_delay();
  } else if (ch.trigger_state == TRIGGER_NONE && ch.pending_offset != 0) {
    gus_write_address(REG_POSITION_HIGH, ch.sample_address + ch.pending_offset);  // a jump within the sample
    io_delay();
  }
}

void update_volume(const ChannelRecord& ch) {
  const std::uint16_t from = volume_table[scaled_volume(ch.sent_volume)];
  const std::uint16_t to = volume_table[scaled_volume(ch.volume)];
  gus_write8(REG_RAMP_CONTROL, RAMP_STOP);
  if (high_byte(from) == high_byte(to)) {
    gus_write16(REG_VOLUME, to);  // the ramp registers hold only the high byte: set it at once
    return;
  }
  gus_write8(REG_RAMP_START, high_byte(from < to ? from : to));
  gus_write8(REG_RAMP_END, high_byte(from < to ? to : from));
  gus_write8(REG_RAMP_CONTROL, from >= to ? RAMP_DOWN : RAMP_UP);  // from the current volume to the new one
}

}  // namespace

std::uint16_t scaled_volume(std::uint16_t volume) {
  // + 32 rounds: 63 becomes 47 at scale 48 (6 channels) and 32 at scale 32 (8 channels).
  return static_cast<std::uint16_t>((volume * music_data.volume_scale + 32u) / 64u);
}

void ramp_down_phase() {
  if (!gus_present()) return;
  const std::uint16_t silence = volume_table[0];
  for (int c = 0; c < music_data.channel_count; ++c) {
    ChannelRecord& ch = music_data.channel_record[c];
    if (!about_to_restart(ch)) continue;
    gus_select_voice(c);
    const std::uint16_t from = volume_table[scaled_volume(ch.sent_volume)];
    ch.sent_volume = 0;
    gus_write8(REG_RAMP_CONTROL, RAMP_STOP);
    gus_write8(REG_RAMP_START, high_byte(from < silence ? from : silence));
    gus_write8(REG_RAMP_END, high_byte(from < silence ? silence : from));
    gus_write8(REG_RAMP_CONTROL, from >= silence ? RAMP_DOWN : RAMP_UP);
  }
}

void voice_update_phase() {
  if (!gus_present()) return;
  for (int c = 0; c < music_data.channel_count; ++c) {
    ChannelRecord& ch = music_data.channel_record[c];
    gus_select_voice(c);
    update_position(ch);
    update_volume(ch);
    gus_write16(REG_FREQUENCY, ch.pitch_value);
  }
  // Restarted notes start only now that every voice has its position and volume: a
  // restart was faded toward silence 1 ms ago and now ramps up from it.
  for (int c = 0; c < music_data.channel_count; ++c) {
    ChannelRecord& ch = music_data.channel_record[c];
    if (ch.trigger_state == TRIGGER_NOTE) {
      gus_select_voice(c);
      gus_write8(REG_VOICE_CONTROL, static_cast<std::uint8_t>(ch.voice_mode));
      io_delay();
    }
    ch.trigger_state = TRIGGER_NONE;
    ch.pending_offset = 0;
  }
}

}  // namespace quib
