#include "app/options.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace quib::app {

const char* const HELP_TEXT =
    "usage: quib [options]\n"
    "\n"
    "Plays the demo in a window with sound. Esc ends it; Alt+Enter or F11 toggles\n"
    "fullscreen; Pause pauses; F1 shows the frame counter; F12 saves a screenshot\n"
    "in the current folder; closing the window is Esc.\n"
    "\n"
    "  --fullscreen          start in fullscreen\n"
    "  --no-sound            run as if no sound card were fitted: silent, same timing\n"
    "  --start-at WHERE      join the show at scene 1 to 5 or at song position\n"
    "                        order:N; it runs unseen up to there, so nothing differs\n"
    "  --record FILE         render the show offline to a video file: H.264 at\n"
    "                        70.086 fps, 4:3, with 48 kHz sound (FLAC in .mkv,\n"
    "                        AAC in .mp4)\n"
    "  --record-size WxH     picture size of the recording (default 1280x960)\n"
    "  --lossless            with --record FILE.mkv: lossless H.264 in RGB\n"
    "  --screenshot-at MS FILE\n"
    "                        save the frame shown at MS as PNG (an offline run)\n"
    "  --headless            run the whole show offline, with no window and no sound\n"
    "                        device, as fast as the CPU allows; print the end message\n"
    "  --wav FILE            render the show's sound offline to a 16-bit 48 kHz\n"
    "                        stereo WAV\n"
    "  --timeline FILE       with an offline run: write what happened as JSON Lines\n"
    "  --frames DIR          with an offline run: save frames as PNG files in DIR\n"
    "  --every N             with --frames: save every Nth frame (default 1)\n"
    "  --esc-at MS           with an offline run: press Esc at that machine time\n"
    "                        (Esc on the terminal or Ctrl+C ends any offline run)\n"
    "  --export-module FILE  write the embedded music as a .mod file and exit\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n";

namespace {

bool parse_number(std::string_view text, std::int64_t& out) {
  if (text.empty()) return false;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(copy.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0' || value < 0) return false;
  out = value;
  return true;
}

bool parse_size(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::int64_t w = 0, h = 0;
  if (!parse_number(text.substr(0, x), w) || !parse_number(text.substr(x + 1), h)) return false;
  width = static_cast<int>(std::min<std::int64_t>(w, 100000));
  height = static_cast<int>(std::min<std::int64_t>(h, 100000));
  return true;
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value (see --help)";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto number = [&](std::int64_t& out) {
      std::string text;
      if (!value(text)) return false;
      if (!parse_number(text, out)) {
        error = std::string(arg) + " takes a whole number, not '" + text + "'";
        return false;
      }
      return true;
    };
    std::int64_t n = 0;
    if (arg == "--help" || arg == "-h") o.help = true;
    else if (arg == "--version") o.version = true;
    else if (arg == "--headless") o.headless = true;
    else if (arg == "--fullscreen") o.fullscreen = true;
    else if (arg == "--no-sound") o.no_sound = true;
    else if (arg == "--frames") { if (!value(o.frames_dir)) return std::nullopt; }
    else if (arg == "--timeline") { if (!value(o.timeline_file)) return std::nullopt; }
    else if (arg == "--wav") { if (!value(o.wav_file)) return std::nullopt; }
    else if (arg == "--export-module") { if (!value(o.export_module_file)) return std::nullopt; }
    else if (arg == "--record") { if (!value(o.record_file)) return std::nullopt; }
    else if (arg == "--lossless") o.lossless = true;
    else if (arg == "--record-size") {
      std::string text;
      if (!value(text)) return std::nullopt;
      // Even sizes: the video's colour planes have half the resolution.
      if (!parse_size(text, o.record_width, o.record_height) || o.record_width < 16 || o.record_height < 16 ||
          o.record_width > 7680 || o.record_height > 4320 || o.record_width % 2 != 0 || o.record_height % 2 != 0) {
        error = "--record-size takes an even WIDTHxHEIGHT from 16x16 to 7680x4320, not '" + text + "'";
        return std::nullopt;
      }
      o.record_size_given = true;
    } else if (arg == "--start-at") {
      std::string text;
      if (!value(text)) return std::nullopt;
      o.start_at = parse_start_point(text, error);
      if (!o.start_at) return std::nullopt;
    } else if (arg == "--screenshot-at") {
      if (!number(n)) return std::nullopt;
      o.screenshot_at_ms = n;
      if (!value(o.screenshot_file)) return std::nullopt;
    }
    else if (arg == "--every") {
      if (!number(n)) return std::nullopt;
      if (n < 1) {
        error = "--every takes a number of 1 or more";
        return std::nullopt;
      }
      o.every = static_cast<int>(n > 1000000 ? 1000000 : n);
    } else if (arg == "--esc-at") {
      if (!number(n)) return std::nullopt;
      o.esc_at_ms = n;
    } else {
      error = "unknown option '" + std::string(arg) + "' (see --help)";
      return std::nullopt;
    }
  }
  if (!o.wav_file.empty() && o.no_sound) {
    error = "--wav records the sound card, which --no-sound removes";
    return std::nullopt;
  }
  if (!o.offline() && (!o.frames_dir.empty() || o.esc_at_ms || !o.timeline_file.empty())) {
    error = "--frames, --esc-at and --timeline need an offline run: add --headless or --record";
    return std::nullopt;
  }
  if (o.record_file.empty() && (o.lossless || o.record_size_given)) {
    error = "--lossless and --record-size go with --record FILE";
    return std::nullopt;
  }
  return o;
}

}  // namespace quib::app
