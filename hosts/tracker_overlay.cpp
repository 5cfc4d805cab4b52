#include "hosts/tracker_overlay.h"

#include <algorithm>

#include "hosts/live_overlay.h"

namespace pc {

TrackerOverlay::~TrackerOverlay() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

void TrackerOverlay::draw(SDL_Renderer* renderer, const Snapshot& shown) {
  if (!shown_) return;
  const TrackerViewState* state = states_.for_frame(shown.index);
  if (state == nullptr) return;
  const bool fresh = texture_ == nullptr;
  if (fresh) {
    texture_ = overlay_texture(renderer, TRACKER_VIEW_WIDTH, TRACKER_VIEW_HEIGHT);
    if (texture_ == nullptr) return;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    // Opaque over the picture: blending it in cost a software renderer 6 % of a
    // core at 70 frames a second; copied, nothing that can be measured.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  // Only the rows that changed go to the texture (mostly the level bars' line).
  TrackerView::Changed rows = view_.draw(*state);
  if (fresh) rows = {0, TRACKER_VIEW_HEIGHT};
  if (rows.bottom > rows.top) {
    const SDL_Rect band{0, rows.top, TRACKER_VIEW_WIDTH, rows.bottom - rows.top};
    SDL_UpdateTexture(texture_, &band, view_.rgba() + static_cast<std::size_t>(rows.top) * TRACKER_VIEW_WIDTH * 4,
                      TRACKER_VIEW_WIDTH * 4);
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  // Half the window's width at 1280 and up (whole pixels of the font), else as
  // much of it as fits.
  const int scale = std::max(1, w / (2 * TRACKER_VIEW_WIDTH));
  const int width = std::min(w, TRACKER_VIEW_WIDTH * scale);
  const int height = width * TRACKER_VIEW_HEIGHT / TRACKER_VIEW_WIDTH;
  const SDL_Rect to{0, h - height, width, height};
  SDL_RenderCopy(renderer, texture_, nullptr, &to);
}

}  // namespace pc
