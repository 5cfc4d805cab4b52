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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

// Between two frames of scene `scene` (see set_frame_boundary_observer).
std::vector<std::uint8_t> save_program_state(int scene);

// Whether `bytes` are a whole state of this program that the show can go on from,
// in a run that has done its start-up: every count, index and offset within its
// table or buffer, and the song, meshes and tables start-up builds this run's own.
// Changes nothing; false with a one-line `error` when not.
bool check_program_state(const std::vector<std::uint8_t>& bytes, std::string& error);

// Puts a saved state back; the scene it was saved in, or 0 with a one-line `error`
// (and nothing changed) when check_program_state refuses it.
int restore_program_state(const std::vector<std::uint8_t>& bytes, std::string& error);

// Where a variable's bytes lie in a saved state: one of the variables it holds as
// they are, mesh_pointers (as three 64-bit offsets into the working mesh) or
// music_data; SIZE_MAX for any other. The scene number is a 32-bit value at
// PROGRAM_STATE_SCENE_AT. For tools and tests that read or change saved states.
std::size_t program_state_offset(const void* variable);
inline constexpr std::size_t PROGRAM_STATE_SCENE_AT = 8;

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
