// The quib executable as a user runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

// The whole of standard output when the show ends, final newline included; the headless and the
// window test both compare against it for equality, so one more printed character fails them.
constexpr const char* END_LINE = "this was quib by morvane first presented at the ombra 9.\n";

TEST(CommandLine, HeadlessEscPrintsExactlyTheEndMessage) {
  const auto start = std::chrono::steady_clock::now();
  // Standard error is dropped here, so the comparison below concerns standard output alone.
  const auto r = run_command(quib() + " --headless --esc-at 2000 2>/dev/null");
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.out, END_LINE);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_LT(seconds, 10.0);  // a sanity bound, not a speed goal: 2 s of show runs offline
}

// A window that nobody could see is refused, not played unseen for the whole show.
TEST(CommandLine, NoDisplayIsOneLineAndExitTwoAtOnce) {
  // Two ways to have no display: DISPLAY removed by env's -u, and DISPLAY naming a server number
  // where none is expected to listen.
  for (const char* display : {"-u DISPLAY", "DISPLAY=:1999"}) {
    const auto start = std::chrono::steady_clock::now();
    // WAYLAND_DISPLAY and SDL_VIDEODRIVER are removed too, since with either set SDL could open a
    // window without X and the show would play.
    const auto r =
        run_command("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(display) + " " + quib() + " 2>&1");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_code, 2) << display;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // output begins with this text.
    EXPECT_EQ(r.out.rfind("quib: no display: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("try --record FILE or --headless\n"), std::string::npos) << r.out;
    // The first newline is also the last character: exactly one line. Empty output has already
    // failed the prefix check above.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    EXPECT_LT(seconds, 2.0) << display;
  }
}

TEST(CommandLine, HelpDocumentsEveryOption) {
  const auto r = run_command(quib() + " --help");
  EXPECT_EQ(r.exit_code, 0);
  for (const char* option :
       {"--fullscreen", "--no-sound",      "--start-at", "--record",  "--record-size", "--record-fps", "--frame-blend",
        "--lossless",   "--screenshot-at", "--headless", "--wav",     "--timeline",    "--frames",     "--every",
        "--esc-at",     "--export-module", "--help",     "--version", "--volume",      "--no-cache",   "--clear-cache"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// Every file and folder in `dir`, with its contents.
std::map<std::string, std::string> everything_in(const std::filesystem::path& dir) {
  // Keyed by path, so comparing two of these maps shows files added, removed or changed in one
  // step.
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // A folder is entered with an empty string: it has no bytes to read, but a new one still makes
    // the map differ.
    found[entry.path().string()] = entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
  }
  return found;
}

// What careful and careless users type: one line that says what is wrong, exit 2,
// at once, and nothing written (an existing file left as it was).
TEST(CommandLine, BadCommandLinesSayWhatIsWrongOnOneLineAndWriteNothing) {
  ScratchFolder dir("bad-command-lines");
  // The cases need three things in place: a folder where a file name is expected, an existing file
  // whose contents must survive, and a file to feed in as standard input. Each stream is a
  // temporary that closes at the end of its statement, so the contents are on disk before the
  // snapshot.
  std::filesystem::create_directories(dir.path() / "folder");
  std::ofstream(dir.path() / "keep.wav") << "kept";
  std::ofstream(dir.path() / "input.txt") << "read";
  struct Case {
    // Pasted into the shell line as it stands, so the shell handles its quotes and redirections:
    // '' arrives as an empty argument, and < input.txt becomes the run's standard input.
    const char* args;
    // A fragment that must occur somewhere in the message, not the whole of it.
    const char* says;
  };
  // Some numbers sit on limits: 3600001 is one past the hour, and 9223372036855 ms is the first
  // whole millisecond count that no longer fits a signed 64-bit number once turned into
  // nanoseconds. Clashing outputs are caught by where they would land and not only by spelling:
  // ./keep.wav is keep.wav, a.wav.part collides with a.wav, and a frame's name inside the frames
  // folder collides with that folder. The texts repeat the program's ranges and the show's end, so
  // changing those means changing them here.
  const Case cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--every", "--every needs a value"},
      {"--headless --wav", "--wav needs a value"},
      {"--every x --headless", "--every takes a number of frames from 1 to 1000000, not 'x'"},
      {"--every 0 --headless", "not '0'"},
      {"--esc-at -5 --headless", "--esc-at takes a machine time in ms from 0 to 3600000"},
      {"--esc-at +5 --headless", "not '+5'"},
      {"--esc-at 3600001 --headless", "(an hour; the show ends at 157134)"},
      {"--esc-at 9223372036855 --headless", "not '9223372036855'"},
      {"--esc-at 99999999999999999 --headless", "not '99999999999999999'"},
      {"--screenshot-at 9223372036854775807 s.png", "--screenshot-at takes a machine time in ms"},
      {"--record v.mkv --record-size 99999999999999999999x2", "--record-size takes an even WIDTHxHEIGHT"},
      {"--headless --volume", "--volume needs a value"},
      {"--headless --volume 12.5", "--volume takes a level in dB from -30 to +12, not '12.5'"},
      {"--headless --volume -31", "not '-31'"},
      {"--headless --volume 6dB", "not '6dB'"},
      {"--headless --volume 1e1", "not '1e1'"},
      {"--headless --volume --6", "not '--6'"},
      {"--headless --volume nan", "not 'nan'"},
      {"--record v.mkv --record-size 4k", "or 1080p, 1440p, 2160p, not '4k'"},
      {"--record v.mkv --record-fps 5", "--record-fps takes frames a second from 10 to 70, not '5'"},
      {"--record v.mkv --record-fps 70.086", "not '70.086'"},
      {"--headless --record-fps 60", "--record-fps and --record-overlay go with --record FILE"},
      {"--frame-blend yes", "--frame-blend takes on or off, not 'yes'"},
      {"--frames /tmp", "need an offline run"},
      // The options of one kind of run, named together in the order --help lists them.
      {"--esc-at 100", "--frames, --esc-at and --timeline need an offline run: add --headless or --record"},
      {"--headless --lossless", "--lossless, --record-size, --record-fps and --record-overlay go with --record FILE"},
      {"--no-sound --wav x.wav", "--wav records the sound card, which --no-sound removes"},
      {"--screenshot-at 100", "--screenshot-at needs a value"},
      {"--headless --wav ''", "--wav takes a file name, not ''"},
      {"--wav ''", "--wav takes a file name, not ''"},
      {"--headless --timeline ''", "--timeline takes a file name"},
      {"--headless --frames ''", "--frames takes a file name"},
      {"--export-module ''", "--export-module takes a file name"},
      {"--headless --wav x --timeline x", "--timeline and --wav would both write x"},
      {"--screenshot-at 300 x.png --wav x.png", "--wav and --screenshot-at would both write x.png"},
      {"--headless --wav a.wav --timeline a.wav.part", "would both write a.wav"},
      {"--headless --timeline ./keep.wav --wav keep.wav", "would both write keep.wav"},
      {"--headless --timeline - --wav -", "would both write -"},
      {"--headless --frames out --wav out", "would both write out"},
      {"--headless --frames out --wav out/frame_000007.png", "would both write out"},
      {"--headless --timeline folder", "cannot write folder: it is a folder"},
      {"--headless --wav folder/", "it is a folder"},
      {"--export-module folder", "it is a folder"},
      {"--headless --frames keep.wav", "cannot save frames in keep.wav: it is not a folder"},
      {"--headless --timeline input.txt < input.txt", "would overwrite input.txt, which this run reads"},
      {"--headless --wav missing/x.wav", "cannot write missing/x.wav: No such file or directory"},
      {"--headless --timeline keep.wav/x", "Not a directory"},
      {"--headless --timeline /proc/quib.jsonl", "cannot write /proc/quib.jsonl"},
      {"--record -", "--record cannot write to standard output"},
      // A forgotten name: the next option is not taken for it.
      {"--wav --headless", "--wav takes a file name, not the option-like '--headless' (./--headless names"},
      {"--headless --frames --every 5", "--frames takes a file name, not the option-like '--every'"},
      // A refused recording makes no frames folder either.
      {"--record a.mp4 --lossless --frames made", "cannot record to a.mp4"},
      {"--record a.gif --frames made", "cannot record to a.gif"},
      {"--screenshot-at 100 -", "--screenshot-at cannot write to standard output"},
      // The channels heard, one WAV a channel, the tracker view in a recording.
      {"--headless --wav a.wav --mute 7", "--mute wants channel numbers 1 to 6, like 2,4, not '7'"},
      {"--headless --mute 0", "not '0'"},
      {"--headless --solo 2,", "--solo wants channel numbers 1 to 6, like 2,4, not '2,'"},
      {"--headless --solo ' 3'", "not ' 3'"},
      {"--headless --mute 1 --solo 2", "--mute and --solo both choose the channels heard"},
      {"--headless --no-sound --mute 2", "which --no-sound removes"},
      {"--wav-stems made --no-sound", "which --no-sound removes"},
      {"--wav-stems made --wav a.wav", "--wav-stems runs the show once a channel"},
      {"--wav-stems made --solo 3", "--wav-stems runs the show once a channel"},
      {"--wav-stems keep.wav", "cannot save the channels' WAV files in keep.wav: it is not a folder"},
      {"--wav-stems ''", "--wav-stems takes a file name"},
      {"--headless --record-overlay", "--record-overlay go with --record FILE"},
  };
  // Taken once, after the folder is filled. A case that leaves something behind therefore fails
  // the later cases as well, and the first one reported is the one to look at.
  const auto before = everything_in(dir.path());
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    // The order of the redirections matters: standard error is first sent to the captured output,
    // then standard output alone is thrown away. The other way round nothing would be captured.
    // The cd makes the relative names in the cases land in the scratch folder, so quib() must give
    // a path that holds from there.
    const auto r = run_command("cd " + dir.path().string() + " && " + quib() + " " + c.args + " 2>&1 >/dev/null");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_code, 2) << c.args;
    // Must stop the test, not just report: on empty output size() - 1 wraps round to npos, which
    // is also what find returns, so the one-line check below would pass.
    ASSERT_FALSE(r.out.empty()) << c.args;
    EXPECT_EQ(r.out.rfind("quib: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    // The arguments and the full message are printed because many expected fragments, such as "not
    // '0'", say little by themselves.
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    EXPECT_LT(seconds, 1.0) << c.args;  // refused before the run, not after it
    EXPECT_EQ(everything_in(dir.path()), before) << c.args;
  }
}

TEST(CommandLine, UnwritableFramesFolderIsRefusedBeforeTheRun) {
  // /proc takes no new folders, even from root, so the refusal does not depend on which user runs
  // the tests.
  const auto r = run_command(quib() + " --headless --esc-at 100 --frames /proc/quib-frames 2>&1 >/dev/null");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("/proc/quib-frames"), std::string::npos);
}

TEST(CommandLine, FramesAreSavedEveryNth) {
  const auto dir = std::filesystem::temp_directory_path() / "quib-frames-test";
  // Frames left by a run that stopped early would count as extra names in the exact comparison
  // below.
  std::filesystem::remove_all(dir);
  // At 70.086 refreshes a second retrace 21 starts at about 299.6 ms, just before Esc at 300, and
  // retrace 28 not until about 399.5. A slightly earlier Esc would lose the last expected frame.
  const auto r = run_command(quib() + " --headless --esc-at 300 --every 7 --frames " + dir.string());
  EXPECT_EQ(r.exit_code, 0);
  // A set, because a directory is listed in no particular order.
  std::set<std::string> saved;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) saved.insert(entry.path().filename().string());
  // Power-on's frame 0, then retraces 7, 14 and 21 within 300 ms.
  EXPECT_EQ(saved,
            (std::set<std::string>{"frame_000000.png", "frame_000007.png", "frame_000014.png", "frame_000021.png"}));
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ExportedModuleIsTheEmbeddedOne) {
  const auto path = std::filesystem::temp_directory_path() / "quib-export-test.mod";
  const auto r = run_command(quib() + " --export-module " + path.string());
  EXPECT_EQ(r.exit_code, 0);
  // The size in bytes of the whole module file; a score change that adds patterns or sample data
  // changes this number. Without the file, file_size throws and the test fails.
  EXPECT_EQ(std::filesystem::file_size(path), 65168u);
  std::filesystem::remove(path);
}

TEST(LiveWindow, ClosingTheWindowEndsTheShowCleanly) {
  // The shell's own command -v fails when the program is not on the path, and the test is then
  // skipped, not failed.
  if (run_command("command -v xvfb-run >/dev/null").exit_code != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // SDL turns SIGTERM into a quit event, as closing the window does; that is Esc.
  // The X server's GL driver keeps allocations to the end of the process, which a
  // sanitizer build would report as leaks: those are not ours to find here.
  const auto r =
      run_command("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1024x768x24' sh -c '" +
                  quib() + " & q=$!; sleep 4; kill -TERM $q; wait $q; echo \"exit=$?\"' 2>/dev/null");
  // The inner shell waits for quib before it echoes, so the end line comes first and the code is
  // quib's own. A process killed by SIGTERM would give 143 (128 + 15); 0 shows that the signal was
  // handled as a quit. The four seconds of sleep must outlast start-up, or the signal would arrive
  // before SDL listens for it.
  EXPECT_EQ(r.out, std::string(END_LINE) + "exit=0\n");
}

}  // namespace
}  // namespace quib::testing
