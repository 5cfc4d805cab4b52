// Scene 2: the credits over the turning object and the zooming picture, then the
// title in double-height letters over a swaying picture. The frame's pieces are
// public so that tests and benchmarks can run them one by one; scene_2 runs them in
// this order every frame.
#pragma once

#include <cstdint>

namespace quib {

void scene2_sway(std::uint16_t steps);  // the two sway phases
void scene2_cues();                     // caption cues 4 and 5, acknowledged with 6
void scene2_caption_anchor();           // the current slot's anchor, swayed
void scene2_credits_caption();
void scene2_credits_zoom(std::uint16_t steps);
void scene2_credits_mapping();  // zoom_x_table / zoom_y_table by screen column and row
void scene2_title_zoom(std::uint16_t steps);
void scene2_title_mapping();
void scene2_title_caption();
void scene2_compose();  // picture through the mapping, averaged into back_buffer and the screen
// The same one pixel's source and one 4-pixel word at a time: what the lanes and the
// whole-group reads must equal.
void scene2_compose_plain();

// One whole frame, step count to the object's turn (turn_object); true when cue 7 ends the scene.
bool scene2_frame();
// What scene 3 needs: the screen's border rows cleared, cue 7 acknowledged with 8,
// the caption state and the wobble mapping reset, the eighth caption's line.
void scene2_hand_over();

}  // namespace quib
