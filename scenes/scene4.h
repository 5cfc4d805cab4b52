// Scene 4: the rolling landscape over a trailing, wobbling view of the picture. The
// frame's pieces are public so that tests and benchmarks can run them one by one;
// scene_4 runs them in this order every frame.
#pragma once

#include <cstdint>

namespace quib {

void scene4_advance();             // the previous frame's steps, the bob, the roll and its acceleration
void scene4_landscape();           // project and prepare the landscape (back_buffer untouched)
void scene4_read_steps();          // this frame's steps: for the next frame, the reserve and the waves
void scene4_background_mapping();  // the column and row tables of the background
void scene4_background_pass();     // the mapped picture averaged into back_buffer
void scene4_show();                // the retrace wait and the copy of back_buffer to the screen

// scene4_background_pass one 4-pixel word at a time: the plain form its lanes must
// equal.
void scene4_background_pass_plain();

// One whole frame; true when song_order 38 ends the scene (after showing).
bool scene4_frame();
// What scene 5 needs: its angles, its scale depth, caption cell 0, last_order.
void scene4_hand_over();

}  // namespace quib
