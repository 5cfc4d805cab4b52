#include "app/options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace quib::app {

const char* const HELP_TEXT =
    "usage: quib [options]\n"
    "\n"
    "Plays the demo in a window with sound. Esc ends it; Alt+Enter or F11 toggles\n"
    "fullscreen; closing the window is Esc.\n"
    "\n"
    "  --fullscreen          start in fullscreen\n"
    "  --no-sound            run as if no sound card were fitted: silent, same timing\n"
    "  --headless            run the whole show offline, with no window and no sound\n"
    "                        device, as fast as the CPU allows; print the end message\n"
    "  --wav FILE            render the show's sound offline to a 16-bit 48 kHz stereo WAV\n"
    "  --timeline FILE       with an offline run: write what happened as JSON Lines\n"
    "  --frames DIR          with an offline run: save frames as PNG files in DIR\n"
    "  --every N             with --frames: save every Nth frame (default 1)\n"
    "  --esc-at MS           with an offline run: press Esc at that machine time\n"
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
    error = "--frames, --esc-at and --timeline need an offline run: add --headless";
    return std::nullopt;
  }
  return o;
}

}  // namespace quib::app
