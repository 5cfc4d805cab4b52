// The in-between picture of the window's sharp scaling: the source in whole
// blocks of pixels (nearest neighbour), the fewest that cover the view, which the
// smooth final scale then brings to the view's size. Edges stay sharp, and no
// pixel is drawn that the view has no room for (a 960 x 720 window draws 3 x 4
// blocks of 320 x 200, not a fixed 1600 x 1200).
#pragma once

struct SDL_Renderer;
struct SDL_Texture;

namespace pc {

class SharpTarget {
 public:
  // Whole blocks of a source_w x source_h source: the fewest that make at least
  // view_w x view_h.
  static int blocks(int source, int view) { return view <= source ? 1 : (view + source - 1) / source; }

  // The texture to draw the source into for this view, made anew when the view
  // needs other blocks; nullptr where the renderer cannot draw into a texture.
  SDL_Texture* for_view(SDL_Renderer* renderer, int source_w, int source_h, int view_w, int view_h);
  // Before the renderer goes.
  void release();

 private:
  SDL_Texture* texture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool failed_ = false;
};

}  // namespace pc
