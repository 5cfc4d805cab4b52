// The music player's entry points and the variables it shares with the main program.
//
// The player runs only inside its timer interrupt once started; the main program
// reads sync_byte, song_row, song_order and frame_ticks directly, clears
// frame_ticks, and writes acknowledgement values into sync_byte.
#pragma once

#include <cstdint>

namespace quib {

// ---- Shared with the main program ----
// The last synchronisation mark (ECx sets x, EDx 0x7F), or what a scene wrote back.
extern std::uint8_t sync_byte;
// Index of the next row to read (1..64 while a pattern plays; 64 right after rewind).
extern std::uint16_t song_row;
// Index of the next order position (k + 1 while position k plays).
extern std::uint16_t song_order;
// Timer interrupts (milliseconds) since the main program last cleared it.
extern std::uint32_t frame_ticks;
// The 64 KB module image; free for the main program once the samples are uploaded.
extern std::uint8_t* module_segment;

// ---- Entry points, in the order the main program calls them ----
void music_init();    // probe the card, build the pitch table, set the card up
void music_rewind();  // position the song at its start
void music_load();    // parse the module, keep its patterns, upload its samples
void music_start();   // install the timer interrupt at 1000 Hz and start playing
void music_stop();    // give the timer back and silence the card
void music_free();    // give the pattern memory back to DOS

// Puts the player's data area back to its values at program start (the module
// image included), so that the program can run more than once in one process.
void music_reset_data();

// The song length of the module the program carries (its 31-sample layout), as
// music_load will read it.
int embedded_song_length();

}  // namespace quib
