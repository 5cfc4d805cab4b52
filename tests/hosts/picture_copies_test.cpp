// The window's picture drawn around an opaque cover: SDL's software renderer draws
// it into a surface in pieces and whole, and outside the cover the two agree.
#include "hosts/picture_copies.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "hosts/sharp_target.h"
#include "hosts/tracker_overlay.h"

namespace pc {
namespace {

// A software renderer drawing into a w x h surface of the window's usual format.
struct Canvas {
  Canvas(int w, int h)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~Canvas() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  std::uint32_t at(int x, int y) const {
    return static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
};

// The window's picture of a 320 x 200 screen: whole blocks, then smoothly to the
// view, as the live window draws it, leaving out `covered`.
void draw_picture(Canvas& canvas, const std::vector<std::uint8_t>& rgb, const SDL_Rect& covered) {
  const SDL_Rect view = picture_view(canvas.surface->w, canvas.surface->h);
  SDL_Texture* screen =
      SDL_CreateTexture(canvas.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  SDL_SetTextureScaleMode(screen, SDL_ScaleModeNearest);
  SDL_UpdateTexture(screen, nullptr, rgb.data(), 320 * 3);
  const int w = 320 * SharpTarget::blocks(320, view.w), h = 200 * SharpTarget::blocks(200, view.h);
  SDL_Texture* sharp = SDL_CreateTexture(canvas.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
  SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
  SDL_SetRenderTarget(canvas.renderer, sharp);
  SDL_RenderCopy(canvas.renderer, screen, nullptr, nullptr);
  SDL_SetRenderTarget(canvas.renderer, nullptr);
  SDL_SetRenderDrawColor(canvas.renderer, 0, 0, 0, 255);
  SDL_RenderClear(canvas.renderer);
  for (const PictureCopy& copy : copies_outside(w, h, view, covered))
    SDL_RenderCopy(canvas.renderer, sharp, &copy.from, &copy.to);
  SDL_RenderPresent(canvas.renderer);
  SDL_DestroyTexture(sharp);
  SDL_DestroyTexture(screen);
}

int largest_channel_difference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>(a >> shift & 255u) - static_cast<int>(b >> shift & 255u)));
  return most;
}

bool inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

TEST(PictureCopies, AroundACoverEveryPixelIsDrawnAsInTheWholePicture) {
  // A screen of blocks and single pixels, never black, so that a pixel left out
  // shows as the window's black.
  std::vector<std::uint8_t> rgb(320 * 200 * 3);
  std::mt19937 random(7);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<std::uint8_t>(32 + (i / 3 % 320 / 8 + i / 960 / 8) * 37 % 200 + random() % 24);
  struct Case {
    int w, h;
    SDL_Rect covered;
    bool leaves_out;  // whether anything of the view is left undrawn
  } cases[] = {
      // The tracker view's places: a 4:3 window, wider and taller ones, sizes the
      // scale meets whole pixels of seldom, and one it covers the width of.
      {960, 720, TrackerOverlay::place(960, 720), true},
      {1280, 960, TrackerOverlay::place(1280, 960), true},
      {1000, 750, TrackerOverlay::place(1000, 750), true},
      {1920, 1080, TrackerOverlay::place(1920, 1080), true},
      {1366, 768, TrackerOverlay::place(1366, 768), true},
      {700, 900, TrackerOverlay::place(700, 900), true},
      {641, 481, TrackerOverlay::place(641, 481), false},
      {640, 480, TrackerOverlay::place(640, 480), true},
      {2560, 1440, TrackerOverlay::place(2560, 1440), true},
      // Covers elsewhere, or none: the whole picture.
      {960, 720, {300, 200, 100, 100}, false},
      {960, 720, {0, 0, 400, 300}, false},
      {960, 720, {}, false},
  };
  for (const Case& c : cases) {
    Canvas whole(c.w, c.h), pieces(c.w, c.h);
    draw_picture(whole, rgb, {});
    draw_picture(pieces, rgb, c.covered);
    const SDL_Rect view = picture_view(c.w, c.h);
    int most = 0;
    long left_out = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        if (!inside(view, x, y)) continue;
        if (inside(c.covered, x, y)) {
          left_out += pieces.at(x, y) == 0 ? 1 : 0;
          continue;
        }
        ASSERT_NE(pieces.at(x, y), 0u) << c.w << "x" << c.h << " left out " << x << "," << y;
        most = std::max(most, largest_channel_difference(whole.at(x, y), pieces.at(x, y)));
      }
    }
    // The smooth scale rounds each piece's first row afresh: a level or so.
    EXPECT_LE(most, 4) << c.w << "x" << c.h;
    EXPECT_EQ(left_out > 0, c.leaves_out) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace pc
