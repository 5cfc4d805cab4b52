/*
 * Turns the command line into an Options value, or into one line of error text, by way of a single
 * constexpr table. parse_options walks argv with an OptionArguments cursor, looks each option up
 * in the table and calls its parse function, which takes its own values from the cursor and writes
 * them into Options. The cursor holds a reference to the caller's error string, so a parse
 * function that fails has already set the message, and parsing stops there. Rules that join
 * several options are checked after the last argument, so they do not depend on the order typed.
 * The help text and the refusals by kind of run read the same table, so its order shows in both.
 */
#include "app/options.h"

#include <charconv>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "hosts/line_out.h"

namespace quib::app {

namespace {

// What --help prints above the options.
constexpr const char* HELP_HEAD =
    "Usage: quib [OPTION]...\n"
    "\n"
    "Plays the demo in a window with sound. Esc ends it; Alt+Enter or F11 toggles\n"
    "fullscreen; Pause pauses; F1 shows the frame counter; F12 saves a screenshot\n"
    "in the current folder; closing the window is Esc. Left and Right seek 5 s,\n"
    "Page Up and Page Down a song position, Home to the start, 1 to 5 to a scene;\n"
    "F2 shows the seek bar. Paused, comma and period step a frame back or on (with\n"
    "Shift a song row); [ and ] slow the show to 1/2, 1/4, 1/8 (no sound) and back.\n"
    "F3 shows the tracker view; Shift+1 to Shift+6 mute a channel or hear it again,\n"
    "Shift+0 hears them all.\n"
    "\n"
    "Options:\n";

// Where each option's text begins in --help, and the width of its lines.
constexpr std::size_t HELP_COLUMN = 24;

// The longest machine time an option takes: an hour, well past the show's end, and
// far from what nanoseconds of machine time can hold.
constexpr std::int64_t LONGEST_MS = 3'600'000;
// Keeps the value of --every within an int, which read_file_name's neighbour in the table relies
// on when it casts the parsed 64-bit number.
constexpr std::int64_t MOST_FRAMES_APART = 1'000'000;

// Digits only, up to `most`: no sign, no spaces, nothing that overflows.
bool parse_number(std::string_view text, std::int64_t most, std::int64_t& out) {
  // Without this an empty text would skip the loop and pass as 0.
  if (text.empty()) return false;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    // Asks before multiplying whether value * 10 + digit would pass `most`, so the sum itself
    // cannot overflow. With most = 70, "70" gives 7 > (70 - 0) / 10 = 7, which is false, and is
    // taken; "71" gives 7 > (70 - 1) / 10 = 6 and is refused. The test is exact when `most` is 9
    // or more: below that, most - digit can be negative and the division rounds it to 0, so the
    // caller has to check the upper bound too.
    if (value > (most - digit) / 10) return false;
    value = value * 10 + digit;
  }
  // Written on success alone: after a refusal the caller's variable still holds what it held
  // before.
  out = value;
  return true;
}

// A decimal with an optional sign and fraction, such as -6, +2.5 or 0.
bool parse_decibels(std::string_view text, double& out) {
  // The sign is taken off by hand because std::from_chars does not accept a leading plus.
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  // The first character after the sign must be a digit, which refuses a second sign (--6), a bare
  // fraction (.5), and the inf and nan that std::from_chars would read as numbers.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  double value = 0.0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // Stopping before the end is a refusal as well: in fixed format "1e3" is read as 1 and stops at
  // the e, and "6dB" stops at the d.
  if (failure != std::errc() || end != text.data() + text.size()) return false;
  out = negative ? -value : value;
  return true;
}

// Reads a named quality or WIDTHxHEIGHT. It leaves evenness and the real limits to its caller, and
// writes both sizes or neither.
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
  // The text is split at the first x, so a second one (16x16x16) lands in the height and is
  // refused as a non-digit, as is an empty side (x960). The bound of 100000 makes the casts to int
  // below exact.
  if (!parse_number(text.substr(0, x), 100000, w) || !parse_number(text.substr(x + 1), 100000, h)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

// The command line as the options read it: the option being read, and the values
// that follow it.
class OptionArguments {
 public:
  // Keeps references, not copies: argv and the error string must outlive this object.
  OptionArguments(int argc, char** argv, std::string& error) : argc_(argc), argv_(argv), error_(error) {}

  bool at_end() const { return next_ >= argc_; }
  // Call it only when at_end() is false, as there is no check here. The option is remembered as a
  // view into argv, so that later refusals can name it as it was typed, alias included.
  std::string_view take_option() { return option_ = argv_[next_++]; }

  // Sets the one-line error; false, so that a parse can end with `return refuse(...)`.
  bool refuse(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // Takes the next argument whatever it looks like, which is what lets --volume -6 work; file_name
  // adds the stricter test for names.
  bool value(std::string& out) {
    if (at_end()) return refuse(std::string(option_) + " needs a value (see --help)");
    out = argv_[next_++];
    return true;
  }

  // A file or folder name: an empty one names nothing, and one that looks like an
  // option is most likely a forgotten name (--wav --headless).
  bool file_name(std::string& out) {
    if (!value(out)) return false;
    if (out.empty()) return refuse(std::string(option_) + " takes a file name, not ''");
    // A single "-" passes, because several outputs use it for standard output; only longer names
    // that begin with a dash are refused.
    if (out.size() > 1 && out[0] == '-')
      return refuse(std::string(option_) + " takes a file name, not the option-like '" + out + "' (./" + out +
                    " names a file of that name)");
    return true;
  }

  // Reads a whole number from `least` to `most`, both included. `what` and `note` go into the
  // message around the range: --record-fps 80 gives "--record-fps takes frames a second from 10 to
  // 70, not '80'".
  bool number(std::int64_t least, std::int64_t most, const char* what, const std::string& note, std::int64_t& out) {
    std::string text;
    if (!value(text)) return false;
    // The order matters: `out` is compared with `least` only once parse_number has set it. A
    // number below `least` has been stored by then, so callers must not use `out` after a false.
    if (!parse_number(text, most, out) || out < least)
      return refuse(std::string(option_) + " takes " + what + " from " + std::to_string(least) + " to " +
                    std::to_string(most) + note + ", not '" + text + "'");
    return true;
  }

  bool milliseconds(std::int64_t& out) {
    return number(0, LONGEST_MS, "a machine time in ms", " (an hour; the show ends at " + std::to_string(SHOW_MS) + ")",
                  out);
  }

 private:
  int argc_;
  char** argv_;
  std::string& error_;
  // Starts at 1 because argv[0] is the program's name.
  int next_ = 1;
  std::string_view option_;
};

namespace {

// The field is a template argument, so that each flag gets a plain function whose address fits
// OptionSpec::parse and can stand in a constexpr table. A flag takes nothing from the arguments.
template <bool Options::*field>
bool set_flag(OptionArguments&, Options& options) {
  options.*field = true;
  return true;
}

template <std::string Options::*field>
bool read_file_name(OptionArguments& arguments, Options& options) {
  // Stores straight into the field, so an option given twice keeps its last file name.
  return arguments.file_name(options.*field);
}

// Channel numbers 1 to 6, separated by commas (2,4), as bits 0 to 5.
bool parse_channels(std::string_view text, std::uint32_t& out) {
  // Starts from no channels, then adds one bit per number: "2,4" sets bits 1 and 3, which is 10. A
  // channel named twice sets the same bit again and changes nothing.
  out = 0;
  for (;;) {
    const auto comma = text.find(',');
    std::int64_t channel = 0;
    // The test against 6 is needed although parse_number is given that bound: for 7 it computes (6
    // - 7) / 10, which rounds to 0, and lets the digit through. Without the test 7 would set bit
    // 6. An empty entry, as in "2,,4" or after a trailing comma, fails in parse_number.
    if (!parse_number(text.substr(0, comma), 6, channel) || channel < 1 || channel > 6) return false;
    out |= 1u << (channel - 1);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// --mute and --solo: the card's voices summed, bit c - 1 for channel c.
template <bool solo>
bool read_channels(OptionArguments& arguments, Options& options) {
  const std::string name = solo ? "--solo" : "--mute";
  std::string text;
  if (!arguments.value(text)) return false;
  std::uint32_t channels = 0;
  if (!parse_channels(text, channels))
    return arguments.refuse(name + " wants channel numbers 1 to 6, like 2,4, not '" + text + "'");
  // The default value serves as the mark that neither option has been read yet, so a second --mute
  // is refused just as --mute with --solo is.
  if (options.heard_voices != pc::ALL_VOICES_HEARD)
    return arguments.refuse("--mute and --solo both choose the channels heard: give one of them, once");
  // --solo 2,4 keeps bits 1 and 3 alone (10), while --mute 2,4 inverts them to 0xFFFFFFF5: the
  // bits above the sixth channel are then set as well, so code reading the mask should look at
  // bits 0 to 5.
  options.heard_voices = solo ? channels : ~channels;
  return true;
}

// In --help's order. Those of one kind of run are refused together, named in this
// order: "--lossless, --record-size and --record-fps go with --record FILE".
// A new option is an entry here and its field in Options: --help, the manual page
// and the bash completion follow; the README's table of options must name it too.
constexpr OptionSpec OPTIONS[] = {
    {.name = "--fullscreen", .help = "start in fullscreen", .parse = set_flag<&Options::fullscreen>},
    {.name = "--no-sound",
     .help = "run as if no sound card were fitted: silent, same timing",
     .parse = set_flag<&Options::no_sound>},
    {.name = "--volume",
     .argument = "DB",
     .help = "louder or softer than the card's line out, in dB\n"
             "(-30 to +12; the window, --wav and --record)",
     .parse =
         [](OptionArguments& arguments, Options& options) {
           std::string text;
           if (!arguments.value(text)) return false;
           // The level is parsed into the options before its range is checked. That does no harm,
           // as a refusal makes parse_options return no options at all. The limits are written out
           // in the message, so they must change together with LineOut's.
           if (!parse_decibels(text, options.volume_db) || options.volume_db < pc::LineOut::LEAST_TRIM_DB ||
               options.volume_db > pc::LineOut::MOST_TRIM_DB)
             return arguments.refuse("--volume takes a level in dB from -30 to +12, not '" + text + "'");
           return true;
         }},
    {.name = "--start-at",
     .argument = "WHERE",
     .help = "join the show at scene 1 to 5, at song position order:N\n"
             "or at a time (95.5s); it runs unseen up to there, from\n"
             "the nearest snapshot in the cache when there is one,\n"
             "so nothing differs",
     .parse =
         [](OptionArguments& arguments, Options& options) {
           std::string text, error;
           if (!arguments.value(text)) return false;
           options.start_at = parse_start_point(text, error);
           // A start point that was read gives true at once; otherwise refuse passes the reason on
           // as the shared error and returns false.
           return options.start_at || arguments.refuse(error);
         }},
    {.name = "--record",
     .argument = "FILE",
     .help = "render the show offline to a video file: H.264 at\n"
             "70.086 fps, 4:3, with 48 kHz sound, as .mkv (FLAC;\n"
             "also into a FIFO), .mp4 or .mov (AAC)",
     .parse = read_file_name<&Options::record_file>},
    {.name = "--lossless",
     .help = "with --record FILE.mkv: lossless H.264 in RGB",
     .runs = OptionRuns::recording,
     .parse = set_flag<&Options::lossless>},
    {.name = "--record-size",
     .argument = "WxH",
     .help = "picture size of the recording (default 1280x960), or\n"
             "1080p, 1440p, 2160p: 4:3 at that height; for uploading\n"
             "take 2160p (2880x2160), which video sites keep sharp",
     .runs = OptionRuns::recording,
     .parse =
         [](OptionArguments& arguments, Options& options) {
           std::string text;
           if (!arguments.value(text)) return false;
           int& width = options.record_width;
           int& height = options.record_height;
           // Even sizes: the video's colour planes have half the resolution.
           if (!parse_size(text, width, height) || width < 16 || height < 16 || width > 7680 || height > 4320 ||
               width % 2 != 0 || height % 2 != 0)
             return arguments.refuse(
                 "--record-size takes an even WIDTHxHEIGHT from 16x16 to 7680x4320, or 1080p, 1440p, 2160p, not '" +
                 text + "'");
           return true;
         }},
    {.name = "--record-fps",
     .argument = "N",
     .help = "frames a second of the recording, 10 to 70 (default the\n"
             "VGA's own 70.086); for uploading take 60, the most\n"
             "that video sites keep",
     .runs = OptionRuns::recording,
     .parse =
         [](OptionArguments& arguments, Options& options) {
           std::int64_t fps = 0;
           if (!arguments.number(10, 70, "frames a second", "", fps)) return false;
           // The least rate of 10 keeps a given value apart from 0, which in Options stands for
           // the VGA's own rate.
           options.record_fps = static_cast<int>(fps);
           return true;
         }},
    {.name = "--frame-blend",
     .argument = "on|off",
     .help = "at a rate other than the VGA's (--record-fps, a display\n"
             "that is not 70 Hz): each frame is the mix of the frames\n"
             "shown during its time, or just the one on screen at its\n"
             "start (default on)",
     .parse =
         [](OptionArguments& arguments, Options& options) {
           std::string text;
           if (!arguments.value(text)) return false;
           if (text != "on" && text != "off")
             return arguments.refuse("--frame-blend takes on or off, not '" + text + "'");
           options.frame_blend = text == "on";
           return true;
         }},
    {.name = "--screenshot-at",
     .argument = "MS FILE",
     .help = "save the frame shown at MS as PNG (an offline run)",
     .parse =
         [](OptionArguments& arguments, Options& options) {
           std::int64_t at = 0;
           if (!arguments.milliseconds(at)) return false;
           // Two values are taken, the time first. The time is an optional because 0 is a valid
           // moment, and having one is what makes offline() true for a screenshot.
           options.screenshot_at_ms = at;
           return arguments.file_name(options.screenshot_file);
         }},
    {.name = "--headless",
     .help = "run the whole show offline, with no window and no sound\n"
             "device, as fast as the CPU allows; print the end message",
     .parse = set_flag<&Options::headless>},
    {.name = "--wav",
     .argument = "FILE",
     .help = "render the show's sound offline to a 16-bit 48 kHz\n"
             "stereo WAV (- for standard output)",
     .parse = read_file_name<&Options::wav_file>},
    {.name = "--frames",
     .argument = "DIR",
     .help = "with an offline run: save frames as PNG files in DIR",
     .runs = OptionRuns::offline,
     .parse = read_file_name<&Options::frames_dir>},
    {.name = "--every",
     .argument = "N",
     .help = "with --frames: save frames 0, N, 2N, ... (default 1)",
     .parse =
         [](OptionArguments& arguments, Options& options) {
           std::int64_t every = 0;
           // Starts at 1, since a distance of 0 between saved frames would have no meaning.
           if (!arguments.number(1, MOST_FRAMES_APART, "a number of frames", "", every)) return false;
           options.every = static_cast<int>(every);
           return true;
         }},
    {.name = "--esc-at",
     .argument = "MS",
     .help = "with an offline run: press Esc at that machine time\n"
             "(Esc on the terminal, Ctrl+C, SIGTERM or SIGHUP ends\n"
             "any offline run, keeping what it made; a second\n"
             "signal ends it at once, removing unfinished files)",
     .runs = OptionRuns::offline,
     .parse =
         [](OptionArguments& arguments, Options& options) {
           std::int64_t at = 0;
           if (!arguments.milliseconds(at)) return false;
           options.esc_at_ms = at;
           return true;
         }},
    {.name = "--timeline",
     .argument = "FILE",
     .help = "with an offline run: write what happened as JSON Lines\n"
             "(- for standard output)",
     .runs = OptionRuns::offline,
     .parse = read_file_name<&Options::timeline_file>},
    {.name = "--mute",
     .argument = "LIST",
     .help = "leave these channels out of the sound, 1 to 6 as a\n"
             "tracker numbers them (2,4); what is seen stays the same",
     .parse = read_channels<false>},
    {.name = "--solo",
     .argument = "LIST",
     .help = "hear only these channels (3, or 1,5)",
     .parse = read_channels<true>},
    {.name = "--wav-stems",
     .argument = "DIR",
     .help = "render each channel alone to DIR/channel1.wav ...\n"
             "channel6.wav, as --wav does, the show once a channel",
     .parse = read_file_name<&Options::wav_stems_dir>},
    {.name = "--record-overlay",
     .help = "with --record: the tracker view (the pattern's rows, the\n"
             "channels' levels, the cue and the scene's state) over\n"
             "the picture",
     .runs = OptionRuns::recording,
     .parse = set_flag<&Options::record_overlay>},
    {.name = "--export-module",
     .argument = "FILE",
     .help = "write the embedded music as a .mod file and exit\n"
             "(- for standard output)",
     .parse = read_file_name<&Options::export_module_file>},
    {.name = "--no-cache",
     .help = "neither read nor keep snapshots in the cache\n"
             "($XDG_CACHE_HOME/quib, else ~/.cache/quib)",
     .parse = set_flag<&Options::no_cache>},
    {.name = "--clear-cache",
     .help = "remove every snapshot the cache holds and exit",
     .parse = set_flag<&Options::clear_cache>},
    {.name = "--help", .help = "show this help and exit", .parse = set_flag<&Options::help>, .alias = "-h"},
    {.name = "--version", .help = "show the version and exit", .parse = set_flag<&Options::version>},
};

// What the options of each kind of run but `any` need, and how their refusal ends.
struct RunNeed {
  // `met` is tested against the finished Options, and `says` is joined to the list of option
  // names, so it is worded as the end of a sentence with a plural subject.
  OptionRuns runs;
  bool (*met)(const Options& options);
  const char* says;
};
// Checked in this order, and the first need that is not met gives the error. --record meets both,
// as offline() counts a recording; --headless meets the first alone, so --headless --lossless is
// still refused.
constexpr RunNeed RUN_NEEDS[] = {
    {OptionRuns::offline, [](const Options& options) { return options.offline(); },
     "need an offline run: add --headless or --record"},
    {OptionRuns::recording, [](const Options& options) { return !options.record_file.empty(); },
     "go with --record FILE"},
};

// The pointer returned is into the static table and stays valid. The test for an empty alias
// matters: without it an empty argument would equal the missing alias of the first entry and
// switch on fullscreen.
const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& option : OPTIONS)
    if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
  return nullptr;
}

// "--a, --b and --c": the options of that kind of run, in the table's order.
std::string names_of(OptionRuns runs) {
  std::vector<std::string_view> names;
  for (const OptionSpec& option : OPTIONS)
    if (option.runs == runs) names.push_back(option.name);
  std::string joined;
  // The last name is joined with "and", those between with commas; the offline kind gives
  // "--frames, --esc-at and --timeline".
  for (std::size_t i = 0; i < names.size(); ++i)
    joined.append(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ").append(names[i]);
  return joined;
}

}  // namespace

std::span<const OptionSpec> option_table() { return OPTIONS; }

std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
  Options options;
  std::set<OptionRuns> runs_given;
  OptionArguments arguments(argc, argv, error);
  while (!arguments.at_end()) {
    const std::string_view name = arguments.take_option();
    const OptionSpec* option = find_option(name);
    if (option == nullptr) {
      error = "unknown option '" + std::string(name) + "' (see --help)";
      return std::nullopt;
    }
    // The parse function has set `error` by now, and the half-filled options are dropped.
    if (!option->parse(arguments, options)) return std::nullopt;
    // Noted for later rather than checked here, because the option that meets the need may still
    // follow, as in --lossless --record FILE. The kind `any` is put in the set too, but has no
    // entry in RUN_NEEDS.
    runs_given.insert(option->runs);
  }
  if (!options.wav_file.empty() && options.no_sound) {
    error = "--wav records the sound card, which --no-sound removes";
    return std::nullopt;
  }
  if (options.no_sound && (options.heard_voices != pc::ALL_VOICES_HEARD || !options.wav_stems_dir.empty())) {
    error = "--mute, --solo and --wav-stems choose among the sound card's channels, which --no-sound removes";
    return std::nullopt;
  }
  // Each output or choice of channels that cannot go with the stems. --headless and --esc-at are
  // absent on purpose of the test: they remain allowed, as offline() is true for --wav-stems by
  // itself.
  const bool stems_with_another_output = options.heard_voices != pc::ALL_VOICES_HEARD || !options.wav_file.empty() ||
                                         !options.record_file.empty() || !options.frames_dir.empty() ||
                                         !options.timeline_file.empty() || options.screenshot_at_ms;
  if (!options.wav_stems_dir.empty() && stems_with_another_output) {
    error =
        "--wav-stems runs the show once a channel, each heard alone: give it no --mute, --solo, --wav, --record, "
        "--frames, --timeline or --screenshot-at";
    return std::nullopt;
  }
  for (const RunNeed& need : RUN_NEEDS) {
    if (runs_given.contains(need.runs) && !need.met(options)) {
      error = names_of(need.runs) + " " + need.says;
      return std::nullopt;
    }
  }
  return options;
}

std::string help_text() {
  std::string text = HELP_HEAD;
  for (const OptionSpec& option : OPTIONS) {
    const std::size_t line_start = text.size();
    text.append("  ").append(option.name);
    if (!option.argument.empty()) text.append(" ").append(option.argument);
    // A name too long for its column has its text begin on the next line.
    const std::size_t column = text.size() - line_start;
    // Two spaces at least must part the name from its text. "--frame-blend on|off" ends at column
    // 22 with its indent, and 22 + 2 just fits 24; "--screenshot-at MS FILE" ends at 25, so its
    // text moves to the next line.
    if (column + 2 > HELP_COLUMN)
      text.append("\n").append(HELP_COLUMN, ' ');
    else
      text.append(HELP_COLUMN - column, ' ');
    for (const char c : option.help) {
      text.push_back(c);
      // Indents the continuation lines to the same column, which is why the table's texts hold
      // bare line breaks and no padding. They carry no final break either: the one that ends the
      // entry is added after the loop.
      if (c == '\n') text.append(HELP_COLUMN, ' ');
    }
    text.push_back('\n');
  }
  return text;
}

}  // namespace quib::app
