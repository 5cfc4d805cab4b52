// music_load: parses the module in module_image, keeps its song header and patterns,
// and uploads its samples to the card.
#include <cstring>

#include "assets/assets.h"
#include "music/card.h"
#include "music/dos_blocks.h"
#include "music/module_reader.h"
#include "music/music.h"
#include "music/music_data.h"
#include "music/tables.h"

namespace quib {

namespace {

constexpr std::uint16_t LONG_HEADER_BYTES = 1084;  // 31 sample records and a signature
constexpr std::uint16_t SHORT_HEADER_BYTES = 600;  // 15 sample records, no signature
constexpr int SIGNATURE_OFFSET = 1080;
constexpr int TITLE_BYTES = 20;
constexpr int RECORD_BYTES = 30;
constexpr int SHORT_SAMPLE_COUNT = 15;
constexpr std::uint16_t STAGING_PARAGRAPHS = 0x1000;  // 64 KB

std::uint16_t big_endian_word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

bool match_signature(const std::uint8_t* header) {
  for (const Signature& signature : signature_table) {
    if (std::memcmp(header + SIGNATURE_OFFSET, signature.text, 4) == 0) {
      music_data.channel_count = signature.channel_count;
      music_data.volume_scale = signature.volume_scale;
      return true;
    }
  }
  return false;
}

void read_patterns() {
  MusicData& d = music_data;
  int highest = 0;
  for (std::uint8_t pattern : d.order_table)
    if (pattern > highest) highest = pattern;
  // Deliberate guard: counted in 16 bits, so a highest pattern number of 255 gives
  // 256 patterns (an 8-bit count would wrap to none and the sequencer would read
  // past the block).
  const std::uint32_t pattern_count = static_cast<std::uint32_t>(highest) + 1;
  std::uint32_t left = pattern_count * ROWS_PER_PATTERN * CELL_BYTES * d.channel_count;  // at most 512 KB
  d.pattern_block = player_allocate(static_cast<std::uint16_t>(left / 16));
  std::uint8_t* destination = d.pattern_block;
  // A read takes at most 65,535 bytes: each whole 64 KB piece is read as 65,535 and 1.
  for (; left >= 0x10000; left -= 0x10000, destination += 0x10000) {
    module_read(destination, 0xFFFF);
    module_read(destination + 0xFFFF, 1);
  }
  module_read(destination, static_cast<std::uint16_t>(left));
}

void load_sample(SampleInfo& info, const std::uint8_t* record, bool long_layout) {
  MusicData& d = music_data;
  const std::uint16_t words = big_endian_word(record + 22);
  if (words <= 2) {
    // Empty or too short: nothing uploaded, but the stream passes over its bytes so
    // that the samples after it stay aligned.
    info.length = 0;
    module_skip(static_cast<std::uint16_t>(2 * words));
  } else {
    // 16-bit, as the loader counts: bodies past 65,534 bytes are beyond it and wrap.
    const auto length = static_cast<std::uint16_t>(2 * words);
    module_read(d.staging_buffer, length);
    info.card_address = d.card_write_address;
    gus_upload_sample(d.staging_buffer, length);
    info.length = length;
  }
  info.finetune = record[24];
  info.volume = record[25];
  std::uint16_t loop_start = big_endian_word(record + 26);
  std::uint16_t loop_length = big_endian_word(record + 28);
  if (long_layout) {  // in words in the 31-sample layout, in bytes in the 15-sample one
    loop_start = static_cast<std::uint16_t>(2 * loop_start);
    loop_length = static_cast<std::uint16_t>(2 * loop_length);
  }
  // A loop that runs past the sample's end is cut to end there.
  if (loop_start + loop_length > info.length) loop_length = static_cast<std::uint16_t>(info.length - loop_start);
  info.loop_start = loop_start;
  info.loop_length = loop_length;
}

}  // namespace

int embedded_song_length() { return assets::module_file[TITLE_BYTES + SAMPLE_COUNT * RECORD_BYTES]; }

void music_load() {
  MusicData& d = music_data;
  d.volume_scale = 64;
  d.channel_count = 4;
  std::uint8_t header[LONG_HEADER_BYTES];
  module_read(header, LONG_HEADER_BYTES);
  const bool long_layout = match_signature(header);
  if (!long_layout) {
    // No signature: the module is read again from its start as 15 samples, 4 channels.
    module_rewind();
    module_read(header, SHORT_HEADER_BYTES);
  }
  const int sample_count = long_layout ? SAMPLE_COUNT : SHORT_SAMPLE_COUNT;
  const std::uint8_t* song = header + TITLE_BYTES + sample_count * RECORD_BYTES;
  d.song_length = song[0];
  d.restart_position = song[1];
  std::memcpy(d.order_table, song + 2, ORDER_ENTRIES);

  read_patterns();

  d.staging_buffer = player_allocate(STAGING_PARAGRAPHS);
  d.card_write_address = 0;
  for (int i = 0; i < sample_count; ++i)
    load_sample(d.sample_info[i], header + TITLE_BYTES + i * RECORD_BYTES, long_layout);
  player_free(d.staging_buffer);
  d.staging_buffer = nullptr;

  gus_set_pan();
}

}  // namespace quib
