/*
 * Draws the text lines and the seek bar straight onto the renderer, after the picture and before
 * the present, so the picture's own pixels stay untouched. Each draw decides afresh what to show
 * from the toggles, the notice current at that wall time and the time of the last seek. A texture
 * is made when first needed, because the renderer arrives only with the draw call, and is then
 * kept and refilled; if making it fails, that item is skipped and the next draw tries again.
 */
#include "hosts/live_overlay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "hosts/text_band.h"
#include "hosts/text_font.h"

namespace pc {

namespace {
// One line of the text font, light on a dark band.
constexpr int LINE_COLUMNS = 48;
constexpr int LINE_WIDTH = LINE_COLUMNS * TEXT_GLYPH_WIDTH;
constexpr int LINE_HEIGHT = TEXT_GLYPH_HEIGHT;

// A texture of RGBA pixels for drawing over the picture, blended; nullptr if the
// renderer has none to give.
SDL_Texture* overlay_texture(SDL_Renderer* renderer, int width, int height) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

}  // namespace

// Textures belong to their renderer, so the overlay has to go before the window does: LiveHost
// declares it after window_ to get that order.
LiveOverlay::~LiveOverlay() {
  for (SDL_Texture* texture : {seek_bar_texture_, text_line_})
    if (texture != nullptr) SDL_DestroyTexture(texture);
}

void LiveOverlay::set_seek_bar(std::vector<machine_ns> scene_starts, machine_ns length) {
  seek_bar_view_.scene_starts = std::move(scene_starts);
  seek_bar_view_.length = length;
}

void LiveOverlay::draw(SDL_Renderer* renderer, const Snapshot& shown, bool paused, std::int64_t now_ns) {
  if (show_counter_) {
    char line[LINE_COLUMNS + 1];
    // 83,456 ms reads 1:23.456. Minutes run on past 59, and snprintf cuts the line at LINE_COLUMNS
    // characters.
    const long long ms = shown.time / NS_PER_MS;
    std::snprintf(line, sizeof line, " frame %lld  %lld:%02lld.%03lld%s ", static_cast<long long>(shown.index),
                  ms / 60000, ms / 1000 % 60, ms % 1000, paused ? "  paused" : "");
    draw_text_line(renderer, line, false);
  }
  const std::string notice = notice_.at(now_ns);
  if (!notice.empty()) draw_text_line(renderer, " " + notice + " ", true);
  // Drawn last, so the seek bar lies over the notice where the two meet at the bottom.
  if (show_seek_bar_ || now_ns <= seek_bar_until_ns_) draw_seek_bar(renderer, shown.time);
}

void LiveOverlay::draw_text_line(SDL_Renderer* renderer, std::string_view line, bool at_bottom) {
  if (text_line_ == nullptr) {
    text_line_ = overlay_texture(renderer, LINE_WIDTH, LINE_HEIGHT);
    if (text_line_ == nullptr) return;
    SDL_SetTextureScaleMode(text_line_, SDL_ScaleModeNearest);
  }
  std::vector<std::uint32_t> pixels;
  const int width = draw_text_band(line, LINE_WIDTH, pixels);
  // The counter and the notice share this texture, so each is uploaded and copied before the other
  // overwrites it. The pitch is the full LINE_WIDTH, though only the band's own width is copied.
  SDL_UpdateTexture(text_line_, nullptr, pixels.data(), LINE_WIDTH * 4);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  // Twice the font's size on a 1280-wide window; never smaller than the font.
  const int scale = std::max(1, w / 640);
  const SDL_Rect from{0, 0, width, LINE_HEIGHT};
  const int y = at_bottom ? h - (8 + LINE_HEIGHT) * scale : 8 * scale;
  const SDL_Rect to{8 * scale, y, from.w * scale, from.h * scale};
  SDL_RenderCopy(renderer, text_line_, &from, &to);
}

void LiveOverlay::draw_seek_bar(SDL_Renderer* renderer, machine_ns position) {
  if (seek_bar_texture_ == nullptr) seek_bar_texture_ = overlay_texture(renderer, SeekBar::WIDTH, SeekBar::HEIGHT);
  if (seek_bar_texture_ == nullptr) return;
  seek_bar_view_.position = position;
  SDL_UpdateTexture(seek_bar_texture_, nullptr, seek_bar_.draw(seek_bar_view_).data(), SeekBar::WIDTH * 4);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  // Across the bottom of the window, as wide as it allows.
  const int width = std::min(w - 16, std::max(SeekBar::WIDTH, w * 3 / 4));
  // Multiplied before dividing, as the ratio alone would lose its fraction in integers.
  const int height = width * SeekBar::HEIGHT / SeekBar::WIDTH;
  const SDL_Rect to{(w - width) / 2, h - height - 8, width, height};
  SDL_RenderCopy(renderer, seek_bar_texture_, nullptr, &to);
}

}  // namespace pc
