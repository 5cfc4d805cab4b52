// What the live window draws over the picture, never recorded: the frame counter
// (F1), a notice for a few seconds (window_notice.h), and the seek bar (F2, and for
// a while after each seek).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/seek_bar.h"
#include "hosts/window_notice.h"
#include "pc/host.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pc {

class LiveOverlay {
 public:
  // The seek bar stays this long after a seek.
  static constexpr std::int64_t SEEK_BAR_NS = 2 * NS_PER_SECOND;

  LiveOverlay() = default;
  ~LiveOverlay();
  LiveOverlay(const LiveOverlay&) = delete;
  LiveOverlay& operator=(const LiveOverlay&) = delete;

  void toggle_counter() { show_counter_ = !show_counter_; }
  void toggle_seek_bar() { show_seek_bar_ = !show_seek_bar_; }
  // A seek at wall time `now_ns`: the seek bar shows for a while.
  void seeked(std::int64_t now_ns) { seek_bar_until_ns_ = now_ns + SEEK_BAR_NS; }
  // Any thread may post a notice.
  void notify(std::string line, std::int64_t now_ns) { notice_.post(std::move(line), now_ns); }
  void set_seek_bar(std::vector<machine_ns> scene_starts, machine_ns length);

  // Over the picture of `shown`, at wall time `now_ns`.
  void draw(SDL_Renderer* renderer, const Snapshot& shown, bool paused, std::int64_t now_ns);

 private:
  void draw_text_line(SDL_Renderer* renderer, std::string_view line, bool at_bottom);
  void draw_seek_bar(SDL_Renderer* renderer, machine_ns position);

  bool show_counter_ = false;
  WindowNotice notice_;
  SDL_Texture* text_line_ = nullptr;  // the counter's or the notice's line
  SeekBarView seek_bar_view_;
  SeekBar seek_bar_;
  SDL_Texture* seek_bar_texture_ = nullptr;
  bool show_seek_bar_ = false;
  std::int64_t seek_bar_until_ns_ = 0;  // shown after a seek until then
};

}  // namespace pc
