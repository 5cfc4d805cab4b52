#include "hosts/window_renderer.h"

#include <SDL.h>

#include <cstring>
#include <initializer_list>

namespace pc {

namespace {

constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER, for glGetString
using GetString = const unsigned char* (*)(unsigned);

// The driver's name for the renderer's OpenGL context, which is current after
// SDL_CreateRenderer; nullptr for a renderer that is not OpenGL.
const char* gl_renderer_name(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return nullptr;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return nullptr;
  return reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME));
}

// SDL_RENDER_DRIVER, in the environment or set as a hint.
bool asked_for_a_renderer() {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return asked != nullptr && *asked != '\0';
}

}  // namespace

bool is_software_gl(const char* gl_renderer) {
  if (gl_renderer == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(gl_renderer, software) != nullptr) return true;
  return false;
}

SDL_Renderer* create_window_renderer(SDL_Window* window, bool vsync) {
  const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, sync);
  if (renderer != nullptr && !asked_for_a_renderer() && is_software_gl(gl_renderer_name(renderer))) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (renderer == nullptr) {
    // The window's own pixels, put on the display as they are (X's shared memory):
    // not through a texture of a software GL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | sync);
  }
  return renderer;
}

}  // namespace pc
