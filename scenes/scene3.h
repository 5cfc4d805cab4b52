// Scene 3: the feedback scene. The previous image melts through the wobble mapping
// and up the colour cycle, the receding object flashes into it on the music's rows,
// and the cues fade the picture in until it shows under the feedback as under
// rippling water, with the second poem blended in. The frame's pieces are public so
// that tests and benchmarks can run them one by one; scene_3 runs them in this order.
#pragma once

#include <cstdint>

namespace quib {

void scene3_recession(std::uint16_t steps);   // scale_depth down to -13400
void scene3_wave_steps(std::uint16_t steps);  // the wobble's wave steps, by state
void scene3_phases(std::uint16_t steps);      // the six wave phases
void scene3_centre();                         // the object's centre from the wave
void feedback_filter();                       // back_buffer through the wobble into work_buffer
void scene3_copy_back();                      // work_buffer becomes the next back_buffer
void scene3_states();                         // cues 7..11; the magnification while in a cue state
void scene3_flash();                          // the object into back_buffer on the music's rows
void scene3_show();                           // the screen, by state
void refraction_view();                       // states 4 and 5: the picture under the feedback
void scene3_flash_divisor();

// feedback_filter one group at a time, row by row: the plain form its lanes and its
// chains over threads must equal.
void feedback_filter_plain();
// The screen rows (2..199) that refraction_view last drew, again from the same
// module memory, feedback and mapping, one 4-pixel word at a time: the plain form
// its lanes must equal.
void refraction_screen_plain();

// One whole frame, step count to the divisor; true when song_order 30 ends the scene.
bool scene3_frame();
// What scene 4 needs: its zoom and wave steps, centre and depth, the new texture,
// the landscape in working_mesh, the caption state.
void scene3_hand_over();

}  // namespace quib
