// The command line: what the viewer asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/start_point.h"
#include "pc/gf1.h"

namespace quib::app {

// One pass of the module, as the timeline measures it (the end event): where the
// show ends unless Esc ends it first.
inline constexpr std::int64_t SHOW_MS = 157'134;

struct Options {
  bool headless = false;
  bool fullscreen = false;
  bool no_sound = false;
  double volume_db = 0.0;  // the trim on the card's line out
  std::string frames_dir;
  int every = 1;
  std::optional<std::int64_t> esc_at_ms;
  std::string timeline_file;
  std::string wav_file;
  std::string export_module_file;
  std::string record_file;
  int record_width = 1280;
  int record_height = 960;
  bool record_size_given = false;
  bool lossless = false;
  int record_fps = 0;  // 0: the VGA's own rate, one frame per retrace
  bool frame_blend = true;
  std::optional<std::int64_t> screenshot_at_ms;
  std::string screenshot_file;
  std::optional<StartPoint> start_at;
  // Studying the show: the card's voices summed (bit c - 1 for channel c), one WAV
  // a channel, the tracker view burnt into a recording.
  std::uint32_t heard_voices = pc::ALL_VOICES_HEARD;
  std::string wav_stems_dir;
  bool record_overlay = false;
  bool no_cache = false;
  bool clear_cache = false;
  bool help = false;
  bool version = false;

  bool offline() const {
    return headless || !wav_file.empty() || !record_file.empty() || screenshot_at_ms || !wav_stems_dir.empty();
  }
};

// Parses argv; on a bad command line returns nothing and sets `error` to one line.
std::optional<Options> parse_options(int argc, char** argv, std::string& error);

extern const char* const HELP_TEXT;

}  // namespace quib::app
