#include "music/tables.h"

#include <cstddef>

#include "music/music_data.h"

namespace quib {

// Used exactly as listed: 504 in row 8 (not 508) and 338 in row 13 (not 328) are
// the table's own values and intended.
// constexpr here (the header declares it extern const) so that note_table can be
// worked out from it at compile time.
constexpr std::uint16_t period_table[FINETUNE_ROWS][NOTE_COUNT] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
     302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
     300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
     298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
     296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312,
     294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309,
     292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
     290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
     288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 504, 480, 453, 428, 404, 381, 360, 339,
     320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337,
     318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335,
     316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332,
     314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330,
     312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 338,
     309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325,
     307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323,
     305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},
};

namespace {
// Stored with the program; written out here from the finetune-0 row instead of as
// 857 literal bytes. Entry p is the largest note whose period is still >= p, so
// 809..856 give note 0 and everything up to 113 gives note 35.
constexpr std::array<std::uint8_t, NOTE_ENTRIES> make_note_table() {
  std::array<std::uint8_t, NOTE_ENTRIES> table{};
  for (int p = 0; p < NOTE_ENTRIES; ++p) {
    int note = 0;
    for (int k = 0; k < NOTE_COUNT; ++k)
      if (period_table[0][k] >= p) note = k;
    table[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(note);
  }
  return table;
}
constexpr std::array<std::uint8_t, NOTE_ENTRIES> NOTES = make_note_table();
static_assert(NOTES[856] == 0 && NOTES[809] == 0 && NOTES[808] == 1 && NOTES[113] == 35 && NOTES[0] == 35);
}  // namespace

const std::array<std::uint8_t, NOTE_ENTRIES> note_table = NOTES;

const std::uint8_t vibrato_table[32] = {0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
                                        255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25};

// Entry 0 (0x4E20) is the card's silence.
const std::uint16_t volume_table[VOLUME_STEPS] = {
    0x4E20, 0x98D0, 0xA1A0, 0xA6A0, 0xABA0, 0xB010, 0xB280, 0xB4A0, 0xB700, 0xB930, 0xBB50, 0xBD90, 0xBFB0,
    0xC0D0, 0xC1E0, 0xC300, 0xC3F0, 0xC500, 0xC610, 0xC6F0, 0xC7E0, 0xC8E0, 0xC9E0, 0xCAF0, 0xCBC0, 0xCCE0,
    0xCDC0, 0xCEB0, 0xCFA0, 0xD040, 0xD0C0, 0xD150, 0xD1A0, 0xD230, 0xD2C0, 0xD320, 0xD380, 0xD410, 0xD480,
    0xD4E0, 0xD550, 0xD5C0, 0xD630, 0xD6A0, 0xD720, 0xD790, 0xD810, 0xD890, 0xD900, 0xD990, 0xD9D0, 0xDA50,
    0xDAD0, 0xDB20, 0xDBB0, 0xDBF0, 0xDC80, 0xDCD0, 0xDD60, 0xDDB0, 0xDE40, 0xDE90, 0xDF30, 0xDF80,
};

const std::uint8_t pan_table[9][8] = {
    {},           {},
    {},           {},
    {6, 9, 9, 6},                            // 4 channels
    {},           {6, 6, 9, 9, 9, 6},        // 6 channels
    {},           {6, 6, 9, 9, 9, 9, 6, 6},  // 8 channels
};

// Compared in this order; the first match wins.
const Signature signature_table[SIGNATURE_COUNT] = {
    {{'M', '.', 'K', '.'}, 4, 64}, {{'F', 'L', 'T', '4'}, 4, 64}, {{'6', 'C', 'H', 'N'}, 6, 48},
    {{'8', 'C', 'H', 'N'}, 8, 32}, {{'O', 'C', 'T', 'A'}, 8, 32},
};

void build_pitch_table() {
  // Periods below 108 are faster than any table row reaches: they stay 0.
  for (int p = 0; p < 108; ++p) music_data.pitch_table[p] = 0;
  for (std::uint32_t p = 108; p < PITCH_ENTRIES; ++p) {
    // q: the playback rate in Hz of period p. With 20 active voices one unit of the
    // card's frequency value is 30.30 samples a second, so value = q / 30.30,
    // rounded half up (+ 1515 is half of 3030).
    const std::uint32_t q = 3579364u / p;
    music_data.pitch_table[p] = static_cast<std::uint16_t>((q * 100u + 1515u) / 3030u);
  }
}

}  // namespace quib
