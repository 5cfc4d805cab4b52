// The five scenes. Each runs its frame loop until its music condition holds, runs
// its hand-over and returns, so that the next scene follows.
#pragma once

namespace quib {

void scene_1();  // the turning square and the opening poem, until cue 4
void scene_2();  // the credits over the object, until cue 7
void scene_3();  // the feedback scene and the refracted poem, until song_order 30
void scene_4();  // the rolling landscape, until song_order 38
void scene_5();  // the turntable, the greetings and the fade, until the last row

// The scenes in order from `first`, each announced to the timeline as it begins;
// `resumed`: the first one goes on from a restored frame boundary, begun already.
void run_scenes(int first = 1, bool resumed = false);

}  // namespace quib
