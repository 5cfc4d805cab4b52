#include "app/options.h"

#include <charconv>
#include <string_view>
#include <tuple>

#include "hosts/line_out.h"

namespace quib::app {

const char* const HELP_TEXT =
    "Usage: quib [OPTION]...\n"
    "\n"
    "Plays the demo in a window with sound. Esc ends it; Alt+Enter or F11 toggles\n"
    "fullscreen; Pause pauses; F1 shows the frame counter; F12 saves a screenshot\n"
    "in the current folder; closing the window is Esc. Left and Right seek 5 s,\n"
    "Page Up and Page Down a song position, Home to the start, 1 to 5 to a scene;\n"
    "F2 shows the seek bar.\n"
    "\n"
    "Options:\n"
    "  --fullscreen          start in fullscreen\n"
    "  --no-sound            run as if no sound card were fitted: silent, same timing\n"
    "  --volume DB           louder or softer than the card's line out, in dB\n"
    "                        (-30 to +12; the window, --wav and --record)\n"
    "  --start-at WHERE      join the show at scene 1 to 5, at song position order:N\n"
    "                        or at a time (95.5s); it runs unseen up to there, from\n"
    "                        the nearest snapshot in the cache when there is one,\n"
    "                        so nothing differs\n"
    "  --record FILE         render the show offline to a video file: H.264 at\n"
    "                        70.086 fps, 4:3, with 48 kHz sound, as .mkv (FLAC;\n"
    "                        also into a FIFO), .mp4 or .mov (AAC)\n"
    "  --record-size WxH     picture size of the recording (default 1280x960), or\n"
    "                        1080p, 1440p, 2160p: 4:3 at that height; for uploading\n"
    "                        take 2160p (2880x2160), which video sites keep sharp\n"
    "  --record-fps N        frames a second of the recording, 10 to 70 (default the\n"
    "                        VGA's own 70.086); for uploading take 60, the most\n"
    "                        that video sites keep\n"
    "  --frame-blend on|off  at a rate other than the VGA's (--record-fps, a display\n"
    "                        that is not 70 Hz): each frame is the mix of the frames\n"
    "                        shown during its time, or just the one on screen at its\n"
    "                        start (default on)\n"
    "  --lossless            with --record FILE.mkv: lossless H.264 in RGB\n"
    "  --screenshot-at MS FILE\n"
    "                        save the frame shown at MS as PNG (an offline run)\n"
    "  --headless            run the whole show offline, with no window and no sound\n"
    "                        device, as fast as the CPU allows; print the end message\n"
    "  --wav FILE            render the show's sound offline to a 16-bit 48 kHz\n"
    "                        stereo WAV (- for standard output)\n"
    "  --timeline FILE       with an offline run: write what happened as JSON Lines\n"
    "                        (- for standard output)\n"
    "  --frames DIR          with an offline run: save frames as PNG files in DIR\n"
    "  --every N             with --frames: save frames 0, N, 2N, ... (default 1)\n"
    "  --esc-at MS           with an offline run: press Esc at that machine time\n"
    "                        (Esc on the terminal, Ctrl+C, SIGTERM or SIGHUP ends\n"
    "                        any offline run, keeping what it made; a second\n"
    "                        signal ends it at once, removing unfinished files)\n"
    "  --mute LIST           leave these channels out of the sound, 1 to 6 as a\n"
    "                        tracker numbers them (2,4); what is seen stays the same\n"
    "  --solo LIST           hear only these channels (3, or 1,5)\n"
    "  --wav-stems DIR       render each channel alone to DIR/channel1.wav ...\n"
    "                        channel6.wav, as --wav does, the show once a channel\n"
    "  --record-overlay      with --record: the tracker view (the pattern's rows, the\n"
    "                        channels' levels, the cue and the scene's state) over\n"
    "                        the picture\n"
    "  --export-module FILE  write the embedded music as a .mod file and exit\n"
    "                        (- for standard output)\n"
    "  --no-cache            neither read nor keep snapshots in the cache\n"
    "                        ($XDG_CACHE_HOME/quib, else ~/.cache/quib)\n"
    "  --clear-cache         remove every snapshot the cache holds and exit\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n";

namespace {

// The longest machine time an option takes: an hour, well past the show's end, and
// far from what nanoseconds of machine time can hold.
constexpr std::int64_t LONGEST_MS = 3'600'000;
constexpr std::int64_t MOST_FRAMES_APART = 1'000'000;

// Digits only, up to `most`: no sign, no spaces, nothing that overflows.
bool parse_number(std::string_view text, std::int64_t most, std::int64_t& out) {
  if (text.empty()) return false;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    if (value > (most - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

// A decimal with an optional sign and fraction, such as -6, +2.5 or 0.
bool parse_decibels(std::string_view text, double& out) {
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  double value = 0.0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (failure != std::errc() || end != text.data() + text.size()) return false;
  out = negative ? -value : value;
  return true;
}

// Channel numbers 1 to 6, separated by commas (2,4), as bits 0 to 5.
bool parse_channels(std::string_view text, std::uint32_t& out) {
  out = 0;
  for (;;) {
    const auto comma = text.find(',');
    std::int64_t channel = 0;
    if (!parse_number(text.substr(0, comma), 6, channel) || channel < 1 || channel > 6) return false;
    out |= 1u << (channel - 1);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

bool parse_size(std::string_view text, int& width, int& height) {
  // 4:3 at the heights video sites name their qualities by.
  for (const auto& [name, w, h] : {std::tuple{"1080p", 1440, 1080}, {"1440p", 1920, 1440}, {"2160p", 2880, 2160}}) {
    if (text != name) continue;
    width = w;
    height = h;
    return true;
  }
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::int64_t w = 0, h = 0;
  if (!parse_number(text.substr(0, x), 100000, w) || !parse_number(text.substr(x + 1), 100000, h)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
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
    // A file or folder name: an empty one names nothing, and one that looks like an
    // option is most likely a forgotten name (--wav --headless).
    auto name = [&](std::string& out) {
      if (!value(out)) return false;
      if (out.empty()) {
        error = std::string(arg) + " takes a file name, not ''";
        return false;
      }
      if (out.size() > 1 && out[0] == '-') {
        error = std::string(arg) + " takes a file name, not the option-like '" + out + "' (./" + out +
                " names a file of that name)";
        return false;
      }
      return true;
    };
    auto number = [&](std::int64_t least, std::int64_t most, const char* what, const std::string& note,
                      std::int64_t& out) {
      std::string text;
      if (!value(text)) return false;
      if (!parse_number(text, most, out) || out < least) {
        error = std::string(arg) + " takes " + what + " from " + std::to_string(least) + " to " + std::to_string(most) +
                note + ", not '" + text + "'";
        return false;
      }
      return true;
    };
    auto milliseconds = [&](std::int64_t& out) {
      return number(0, LONGEST_MS, "a machine time in ms",
                    " (an hour; the show ends at " + std::to_string(SHOW_MS) + ")", out);
    };
    std::int64_t n = 0;
    if (arg == "--help" || arg == "-h")
      o.help = true;
    else if (arg == "--version")
      o.version = true;
    else if (arg == "--no-cache")
      o.no_cache = true;
    else if (arg == "--clear-cache")
      o.clear_cache = true;
    else if (arg == "--headless")
      o.headless = true;
    else if (arg == "--fullscreen")
      o.fullscreen = true;
    else if (arg == "--no-sound")
      o.no_sound = true;
    else if (arg == "--volume") {
      std::string text;
      if (!value(text)) return std::nullopt;
      if (!parse_decibels(text, o.volume_db) || o.volume_db < pc::LineOut::LEAST_TRIM_DB ||
          o.volume_db > pc::LineOut::MOST_TRIM_DB) {
        error = "--volume takes a level in dB from -30 to +12, not '" + text + "'";
        return std::nullopt;
      }
    } else if (arg == "--frames") {
      if (!name(o.frames_dir)) return std::nullopt;
    } else if (arg == "--timeline") {
      if (!name(o.timeline_file)) return std::nullopt;
    } else if (arg == "--wav") {
      if (!name(o.wav_file)) return std::nullopt;
    } else if (arg == "--export-module") {
      if (!name(o.export_module_file)) return std::nullopt;
    } else if (arg == "--record") {
      if (!name(o.record_file)) return std::nullopt;
    } else if (arg == "--lossless")
      o.lossless = true;
    else if (arg == "--record-fps") {
      if (!number(10, 70, "frames a second", "", n)) return std::nullopt;
      o.record_fps = static_cast<int>(n);
    } else if (arg == "--frame-blend") {
      std::string text;
      if (!value(text)) return std::nullopt;
      if (text != "on" && text != "off") {
        error = "--frame-blend takes on or off, not '" + text + "'";
        return std::nullopt;
      }
      o.frame_blend = text == "on";
    } else if (arg == "--record-size") {
      std::string text;
      if (!value(text)) return std::nullopt;
      // Even sizes: the video's colour planes have half the resolution.
      if (!parse_size(text, o.record_width, o.record_height) || o.record_width < 16 || o.record_height < 16 ||
          o.record_width > 7680 || o.record_height > 4320 || o.record_width % 2 != 0 || o.record_height % 2 != 0) {
        error = "--record-size takes an even WIDTHxHEIGHT from 16x16 to 7680x4320, or 1080p, 1440p, 2160p, not '" +
                text + "'";
        return std::nullopt;
      }
      o.record_size_given = true;
    } else if (arg == "--start-at") {
      std::string text;
      if (!value(text)) return std::nullopt;
      o.start_at = parse_start_point(text, error);
      if (!o.start_at) return std::nullopt;
    } else if (arg == "--screenshot-at") {
      if (!milliseconds(n)) return std::nullopt;
      o.screenshot_at_ms = n;
      if (!name(o.screenshot_file)) return std::nullopt;
    } else if (arg == "--every") {
      if (!number(1, MOST_FRAMES_APART, "a number of frames", "", n)) return std::nullopt;
      o.every = static_cast<int>(n);
    } else if (arg == "--esc-at") {
      if (!milliseconds(n)) return std::nullopt;
      o.esc_at_ms = n;
    } else if (arg == "--mute" || arg == "--solo") {
      // Studying the show: the channels heard, one WAV a channel, the tracker view.
      std::string text;
      std::uint32_t channels = 0;
      if (!value(text)) return std::nullopt;
      if (!parse_channels(text, channels)) {
        error = std::string(arg) + " wants channel numbers 1 to 6, like 2,4, not '" + text + "'";
        return std::nullopt;
      }
      if (o.heard_voices != pc::ALL_VOICES_HEARD) {
        error = "--mute and --solo both choose the channels heard: give one of them, once";
        return std::nullopt;
      }
      o.heard_voices = arg == "--solo" ? channels : ~channels;
    } else if (arg == "--wav-stems") {
      if (!name(o.wav_stems_dir)) return std::nullopt;
    } else if (arg == "--record-overlay")
      o.record_overlay = true;
    else {
      error = "unknown option '" + std::string(arg) + "' (see --help)";
      return std::nullopt;
    }
  }
  if (!o.wav_file.empty() && o.no_sound) {
    error = "--wav records the sound card, which --no-sound removes";
    return std::nullopt;
  }
  if (o.no_sound && (o.heard_voices != pc::ALL_VOICES_HEARD || !o.wav_stems_dir.empty())) {
    error = "--mute, --solo and --wav-stems choose among the sound card's channels, which --no-sound removes";
    return std::nullopt;
  }
  if (!o.wav_stems_dir.empty() &&
      (o.heard_voices != pc::ALL_VOICES_HEARD || !o.wav_file.empty() || !o.record_file.empty() ||
       !o.frames_dir.empty() || !o.timeline_file.empty() || o.screenshot_at_ms)) {
    error =
        "--wav-stems runs the show once a channel, each heard alone: give it no --mute, --solo, --wav, --record, "
        "--frames, --timeline or --screenshot-at";
    return std::nullopt;
  }
  if (o.record_overlay && o.record_file.empty()) {
    error = "--record-overlay goes with --record FILE";
    return std::nullopt;
  }
  if (!o.offline() && (!o.frames_dir.empty() || o.esc_at_ms || !o.timeline_file.empty())) {
    error = "--frames, --esc-at and --timeline need an offline run: add --headless or --record";
    return std::nullopt;
  }
  if (o.record_file.empty() && (o.lossless || o.record_size_given || o.record_fps != 0)) {
    error = "--lossless, --record-size and --record-fps go with --record FILE";
    return std::nullopt;
  }
  return o;
}

}  // namespace quib::app
