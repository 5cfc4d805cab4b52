// The player's lookup tables: periods, notes, pitches, vibrato, volumes, pan
// positions and module signatures. Only pitch_table is computed (by music_init);
// the others are stored with the program.
#pragma once

#include <array>
#include <cstdint>

namespace quib {

inline constexpr int FINETUNE_ROWS = 16;  // finetune nibble 0..15; 8..15 stand for -8..-1
inline constexpr int NOTE_COUNT = 36;     // three octaves, note 0 the lowest pitch
inline constexpr int LAST_NOTE = NOTE_COUNT - 1;
inline constexpr int NOTE_ENTRIES = 857;  // periods 0..856
inline constexpr int VOLUME_STEPS = 64;

// period_table[finetune][note]: the first entry of a row is the highest period the
// row allows, the last entry the lowest.
extern const std::uint16_t period_table[FINETUNE_ROWS][NOTE_COUNT];
// note_table[p]: the note whose finetune-0 period is the smallest one still >= p.
extern const std::array<std::uint8_t, NOTE_ENTRIES> note_table;
// round(255 * sin(i * pi / 32)): half a sine wave; the sign comes from the position.
extern const std::uint8_t vibrato_table[32];
// The card's logarithmic volume for channel volume 0..63 after the master scale.
extern const std::uint16_t volume_table[VOLUME_STEPS];
// pan_table[channel_count][voice], rows 4, 6 and 8: 0 left .. 15 right.
extern const std::uint8_t pan_table[9][8];

struct Signature {
  char text[4];
  std::uint16_t channel_count;
  std::uint16_t volume_scale;
};
inline constexpr int SIGNATURE_COUNT = 5;
extern const Signature signature_table[SIGNATURE_COUNT];

// The card frequency value for each period 0..908 (music_init).
void build_pitch_table();

}  // namespace quib
