/*
 * Keeps one render-target texture from call to call and replaces it only when the view needs a
 * different whole number of blocks in either direction.
 */
#include "hosts/sharp_target.h"

#include <SDL.h>

namespace pc {

SDL_Texture* SharpTarget::for_view(SDL_Renderer* renderer, int source_w, int source_h, int view_w, int view_h) {
  const int width = source_w * blocks(source_w, view_w);
  const int height = source_h * blocks(source_h, view_h);
  if (texture_ != nullptr && width == width_ && height == height_) return texture_;
  release();
  // One failed creation is remembered for good, even across release(), so later calls return at
  // once without trying again.
  if (failed_) return nullptr;
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (texture_ == nullptr) {
    failed_ = true;  // no drawing into textures here: the source goes straight to the view
    return nullptr;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  width_ = width;
  height_ = height;
  return texture_;
}

void SharpTarget::release() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

}  // namespace pc
