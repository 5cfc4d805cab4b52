// Scene 1: the turning square painting colour trails through a wobbling feedback
// loop, with the opening captions and a strobing palette. The frame's pieces are
// public so that tests and benchmarks can run them one by one; scene_1 runs them
// in this order every frame.
#pragma once

#include <cstdint>

namespace quib {

void scene1_square();   // the centre from the wave, the turned square, its darkened trail
void scene1_palette();  // the caption cue, then the strobe: half (or full) brightness, black, ...
void scene1_flash_decay();
void scene1_caption();                     // the current caption, redrawn into back_buffer every frame
void blend_feedback();                     // the wobbled back_buffer averaged with the smear, to the screen
void scene1_copy_back();                   // the shown rows become the next frame's back_buffer
void scene1_advance(std::uint16_t steps);  // animation, closing zoom and wraps

// blend_feedback one 4-pixel group at a time: the plain form its lanes must equal.
void blend_feedback_plain();

// One whole frame, key poll to angle wrap; true when cue 4 ends the scene.
bool scene1_frame();
// What scene 2 needs: caption state reset, zoom 0, the ramp palette, the centre.
void scene1_hand_over();

}  // namespace quib
