#include "hosts/tracker_overlay.h"

#include <algorithm>

namespace pc {

TrackerOverlay::~TrackerOverlay() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

SDL_Rect TrackerOverlay::place(int w, int h) {
  const int scale = std::max(1, w / (2 * TRACKER_VIEW_WIDTH));
  const int width = std::min(w, TRACKER_VIEW_WIDTH * scale);
  const int height = width * TRACKER_VIEW_HEIGHT / TRACKER_VIEW_WIDTH;
  return {0, h - height, width, height};
}

SDL_Rect TrackerOverlay::cover(SDL_Renderer* renderer, const Snapshot& shown) {
  if (!shown_ || states_.for_frame(shown.index) == nullptr || !make_texture(renderer)) return {};
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  return place(w, h);
}

void TrackerOverlay::draw(SDL_Renderer* renderer, const Snapshot& shown) {
  const SDL_Rect to = cover(renderer, shown);
  if (SDL_RectEmpty(&to)) return;
  upload(view_->draw(*states_.for_frame(shown.index)));
  SDL_RenderCopy(renderer, texture_, nullptr, &to);
}

bool TrackerOverlay::make_texture(SDL_Renderer* renderer) {
  if (texture_ != nullptr || failed_) return texture_ != nullptr;
  // In the window's own format where the view can be drawn in it: a software
  // renderer then copies its rows as they are, where converting each pixel of it
  // at every frame cost more than the rest of the view together.
  const Uint32 window_format = SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer));
  const bool window_words = SDL_BYTEORDER == SDL_LIL_ENDIAN &&
                            (window_format == SDL_PIXELFORMAT_RGB888 || window_format == SDL_PIXELFORMAT_ARGB8888);
  const Uint32 format = window_words ? window_format : Uint32{SDL_PIXELFORMAT_RGBA32};
  texture_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, TRACKER_VIEW_WIDTH, TRACKER_VIEW_HEIGHT);
  if (texture_ == nullptr) {
    failed_ = true;
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // Opaque: blended over the picture it cost a software renderer 6 % of a core.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  view_.emplace(window_words ? TrackerView::Order::bgra : TrackerView::Order::rgba);
  return true;
}

void TrackerOverlay::upload(TrackerView::ChangedLines lines) {
  // Line by line as they changed: mostly the time and the level bars.
  constexpr int PITCH = TRACKER_VIEW_WIDTH * 4;
  for (int line = 0; line < TrackerView::LINES;) {
    if ((lines >> line & 1u) == 0) {
      ++line;
      continue;
    }
    int end = line + 1;
    while (end < TrackerView::LINES && (lines >> end & 1u) != 0) ++end;
    const SDL_Rect band{0, line * TrackerView::LINE_HEIGHT, TRACKER_VIEW_WIDTH,
                        (end - line) * TrackerView::LINE_HEIGHT};
    SDL_UpdateTexture(texture_, &band, view_->pixels() + static_cast<std::size_t>(band.y) * PITCH, PITCH);
    line = end;
  }
}

}  // namespace pc
