// The command line: what the viewer asked for, read by one table of options that
// also makes --help (and from it the manual page and the bash completion).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// The runs an option belongs to: given for any other, the command line is refused.
enum class OptionRuns { any, offline, recording };

class OptionArguments;

// One option: how --help and the README write it, and how it is read into Options.
struct OptionSpec {
  std::string_view name = {};      // "--record-size"
  std::string_view argument = {};  // the value's name, "WxH"; none for an option that takes none
  std::string_view help = {};      // its text in --help, broken into lines of at most 56 characters
  OptionRuns runs = OptionRuns::any;
  // Reads the option's values, if it takes any, into `options`; false with a
  // one-line error when they are wrong.
  bool (*parse)(OptionArguments& arguments, Options& options) = nullptr;
  std::string_view alias = {};  // another name it answers to, not listed ("-h")
};

// Every option, in the order --help lists them.
std::span<const OptionSpec> option_table();

// Parses argv; on a bad command line returns nothing and sets `error` to one line.
std::optional<Options> parse_options(int argc, char** argv, std::string& error);

// What --help prints: the usage, the keys and every option of the table.
std::string help_text();

}  // namespace quib::app
