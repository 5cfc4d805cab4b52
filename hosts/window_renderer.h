// The renderer the live window draws with, chosen by what it costs. The window
// only scales a 320 x 200 picture: a graphics card does that for nothing, but
// OpenGL done in software (Mesa's llvmpipe, as on a virtual display or a machine
// without a driver) spends more than a core on it, in as many threads as there are
// cores, which on a busy machine take the time the sound needs. There, SDL's own
// software renderer does the same work in a small part of one core. A renderer
// named in SDL_RENDER_DRIVER is used as asked.
#pragma once

struct SDL_Window;
struct SDL_Renderer;

namespace pc {

// Vertical sync if `vsync`; nullptr (SDL_GetError says why) if none can be made.
SDL_Renderer* create_window_renderer(SDL_Window* window, bool vsync);

// Whether an OpenGL renderer's driver draws in software, from its name (GL_RENDERER).
bool is_software_gl(const char* gl_renderer);

}  // namespace pc
