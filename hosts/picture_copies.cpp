#include "hosts/picture_copies.h"

#include <numeric>

namespace pc {

SDL_Rect picture_view(int w, int h) {
  SDL_Rect view{0, 0, w, h};
  if (w * 3 > h * 4) {
    view.w = h * 4 / 3;
    view.x = (w - view.w) / 2;
  } else {
    view.h = w * 3 / 4;
    view.y = (h - view.h) / 2;
  }
  return view;
}

PictureCopies copies_outside(int texture_w, int texture_h, SDL_Rect view, SDL_Rect covered) {
  PictureCopies whole;
  whole.add({{0, 0, texture_w, texture_h}, view});
  SDL_Rect cover;
  if (view.w <= 0 || view.h <= 0 || !SDL_IntersectRect(&covered, &view, &cover)) return whole;
  // In the view's pixels, from its top left.
  cover.x -= view.x;
  cover.y -= view.y;
  if (cover.x != 0 || cover.y + cover.h != view.h) return whole;
  // The view's rows and columns that begin on a whole texture pixel: every
  // view / gcd(view, texture) of them, at every texture / gcd of the texture's.
  const int rows_meet = std::gcd(view.h, texture_h), columns_meet = std::gcd(view.w, texture_w);
  const int row_step = view.h / rows_meet, column_step = view.w / columns_meet;
  // The band above ends on the first such row at or below the cover's top; the
  // piece beside it begins on the last such column at or left of its right edge.
  const int top = (cover.y + row_step - 1) / row_step * row_step;
  const int left = cover.w / column_step * column_step;
  if (top >= view.h || left == 0) return whole;
  const int texture_top = top / row_step * (texture_h / rows_meet);
  const int texture_left = left / column_step * (texture_w / columns_meet);
  PictureCopies pieces;
  if (top > 0) pieces.add({{0, 0, texture_w, texture_top}, {view.x, view.y, view.w, top}});
  if (left < view.w)
    pieces.add({{texture_left, texture_top, texture_w - texture_left, texture_h - texture_top},
                {view.x + left, view.y + top, view.w - left, view.h - top}});
  return pieces;
}

}  // namespace pc
