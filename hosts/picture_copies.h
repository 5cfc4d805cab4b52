// Where the window's picture goes: the largest 4:3 rectangle of the window, and
// the copies that draw it there from its texture while leaving out a part that
// something opaque will cover (the tracker view, F3). Drawing pixels only to
// cover them again is what a software renderer spends most of a frame on.
#pragma once

#include <SDL_rect.h>

#include <array>

namespace pc {

// The largest 4:3 rectangle in a window of w x h pixels, centred.
SDL_Rect picture_view(int w, int h);

// A copy from a rectangle of the picture's texture to one of the window.
struct PictureCopy {
  SDL_Rect from, to;
};

// One or two copies; each pixel of the view outside the cover is drawn by one.
class PictureCopies {
 public:
  void add(const PictureCopy& copy) { copies_[count_++] = copy; }
  const PictureCopy* begin() const { return copies_.data(); }
  const PictureCopy* end() const { return copies_.data() + count_; }

 private:
  std::array<PictureCopy, 2> copies_{};
  int count_ = 0;
};

// The copies that draw a texture of texture_w x texture_h pixels into `view`,
// scaled, outside `covered` (window pixels). A cover over the view's bottom left
// corner is left out, to rows and columns where the scale meets whole pixels of
// both the texture and the view: there a copy's first pixel samples the texture
// where the whole picture's would, so the pieces meet without a seam (each pixel
// is the whole picture's to the smooth scale's rounding of a level or so). Any
// other cover, or one the scale gives no such row and column for, is drawn over.
PictureCopies copies_outside(int texture_w, int texture_h, SDL_Rect view, SDL_Rect covered);

}  // namespace pc
