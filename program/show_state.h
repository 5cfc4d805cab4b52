// The program's state at a frame boundary, as bytes: every variable the show
// changes after start-up (the main program's, the frame buffers, picture and
// texture, the tables, the meshes, the renderers' side tables and point lists, the
// player's) and the scene that runs. With the machine's own state
// (pc::Machine::save_state) it is a snapshot from which the show goes on exactly.
//
// Not in it: what start-up sets and nothing changes after (the interrupt vectors
// and the ones the program saved, the player's blocks in DOS memory: pointers,
// which a resumed run's start-up sets alike for its own process), and what a frame writes before it reads it (the
// scenes' per-frame mapping tables, the depth sort's and the feedback filter's
// working space).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

// Between two frames of scene `scene` (see set_frame_boundary_observer).
std::vector<std::uint8_t> save_program_state(int scene);

// Puts a saved state back; the scene it was saved in, or 0 with a one-line `error`
// (and nothing changed) when the bytes are not a whole state of this program.
int restore_program_state(const std::vector<std::uint8_t>& bytes, std::string& error);

// A resumed run: after its start-up, program_entry calls `resume` instead of
// beginning the first scene. The hook puts a saved state back (the program's and
// the machine's) and returns the scene to go on in, which then continues from the
// frame after the saved one; 0 plays from the start. Called once; empty for none.
void set_resume_hook(std::function<int()> resume);

// program_entry's side: the hook's scene (once), or 0 without one.
int take_resume();

// Every variable a snapshot holds as the program is loaded: zero, the mesh pointers
// at the working mesh (start-up then sets what it sets). A second run in the same
// process (a seek, a test) so begins as a fresh process does.
void clear_program_state();

}  // namespace quib
