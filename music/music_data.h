// The player's own data area: every variable of the player, with the value it has
// when the program starts. music_reset_data() puts all of it back.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quib {

inline constexpr int MAX_CHANNELS = 8;   // the most channels the player holds state for
inline constexpr int SAMPLE_COUNT = 31;  // sample records of the 31-sample layout
inline constexpr int ORDER_ENTRIES = 128;
inline constexpr int PITCH_ENTRIES = 909;  // periods 0..908
inline constexpr int ROWS_PER_PATTERN = 64;
inline constexpr int CELL_BYTES = 4;
inline constexpr std::uint32_t MODULE_IMAGE_BYTES = 65536;
inline constexpr std::uint16_t MODULE_START = 367;  // the module's first byte in the image

// What the loader keeps of one sample record.
struct SampleInfo {
  std::uint32_t card_address = 0;  // 20 bits used
  std::uint16_t length = 0;        // bytes uploaded; 0 for an empty sample
  std::uint8_t volume = 0;         // the record's byte, as stored
  std::uint8_t finetune = 0;       // the record's byte, as stored
  std::uint16_t loop_start = 0;    // bytes
  std::uint16_t loop_length = 0;   // bytes, cut to end at the sample end
};

// The playback state of one pattern channel (card voice c plays channel c).
struct ChannelRecord {
  std::uint32_t sample_address = 0;  // card address of the current sample's first byte
  std::uint16_t pitch_value = 0;     // card frequency value to send
  std::uint16_t volume = 0;          // 0..63
  std::uint16_t sent_volume = 0;     // what the card was last given (0 after a fade-out)
  std::uint16_t finetune = 0;        // row of period_table
  std::uint16_t loop_start = 0;      // bytes from the sample start
  std::uint16_t loop_length = 0;
  std::uint16_t end = 0;           // bytes from the sample start where playing stops or wraps
  std::uint16_t period = 0;        // current base period
  std::uint8_t effect_number = 0;  // 0..15
  std::uint8_t effect_parameter = 0;
  std::uint8_t vibrato_position = 0;      // 0..255, a full wave is 256
  std::uint8_t vibrato_depth_memory = 0;  // low nibble of the last non-zero depth
  std::uint8_t vibrato_speed_memory = 0;  // last non-zero speed, kept in the high nibble
  std::uint16_t portamento_target = 0;
  std::uint8_t portamento_speed_memory = 0;
  std::uint16_t ticks_in_row = 0;
  std::uint8_t sample_number = 0;           // 1..31, 0 before the first
  std::uint8_t previous_sample_number = 0;  // the sample number before the last change
  std::uint16_t arpeggio_periods[3] = {};   // base, base + x notes, base + y notes
  std::uint16_t arpeggio_step = 0;          // 0, 1, 2
  std::uint16_t trigger_state = 0;          // TRIGGER_NONE, TRIGGER_SAMPLE, TRIGGER_NOTE
  std::uint16_t voice_mode = 0;             // VOICE_ONCE or VOICE_LOOP
  std::uint16_t pending_offset = 0;         // bytes, for the next voice update

  bool operator==(const ChannelRecord&) const = default;
};

// trigger_state: what the next voice update has to do with the voice.
inline constexpr std::uint16_t TRIGGER_NONE = 0;
inline constexpr std::uint16_t TRIGGER_SAMPLE = 1;  // sample changed without a note
inline constexpr std::uint16_t TRIGGER_NOTE = 2;    // start the note
// voice_mode: the card's voice-control value that starts the voice.
inline constexpr std::uint16_t VOICE_ONCE = 0;
inline constexpr std::uint16_t VOICE_LOOP = 8;

struct MusicData {
  // ---- The module stream ----
  std::uint16_t read_cursor = MODULE_START;  // a 16-bit offset into the 64 KB image

  // ---- Song state (loader and sequencer) ----
  std::uint16_t channel_count = 4;
  std::uint16_t volume_scale = 64;  // master attenuation out of 64
  std::uint16_t song_length = 0;
  std::uint16_t restart_position = 0;
  std::uint8_t order_table[ORDER_ENTRIES] = {};
  std::uint8_t* pattern_block = nullptr;   // pattern 0; all patterns back to back
  std::uint8_t* staging_buffer = nullptr;  // only while music_load runs
  std::uint16_t speed = 6;
  std::uint16_t tick_countdown = 1;
  std::uint16_t break_row = 0;
  std::uint32_t row_pointer = 0;         // byte offset of the next row in pattern_block
  SampleInfo sample_info[SAMPLE_COUNT];  // samples 1..31 at [0..30]
  ChannelRecord channel_record[MAX_CHANNELS];

  // ---- Clock (timer_isr) ----
  std::uint32_t tick_fraction = 0;
  std::uint32_t tick_accumulator = 0;
  std::uint16_t irq_since_tick = 0;
  std::uint16_t bios_countdown = 0;
  pc::interrupt_handler saved_timer_vector = nullptr;  // set once music_start has run

  // ---- Card ----
  std::uint16_t gus_base = 0;
  // 1 until a base port answers: an Esc during start-up may reach music_stop before
  // (or while) the probe runs, and it must not write card ports then.
  std::uint16_t gus_missing = 1;
  std::uint32_t card_write_address = 0;
  std::uint16_t pitch_table[PITCH_ENTRIES] = {};
};

extern MusicData music_data;

// 367 zero bytes, the module, one unused byte. The main program reuses it as a work
// buffer once the samples are on the card.
extern std::uint8_t module_image[MODULE_IMAGE_BYTES];

}  // namespace quib
