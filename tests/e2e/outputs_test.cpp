// Where outputs go: a FIFO or a device is written as it is, a link keeps being a
// link, "-" is standard output, and a reader that goes away is a failed write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

constexpr const char* END_LINE = "this was quib by morvane first presented at the ombra 9.\n";

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return v;
}

struct Writer {
  const char* name;
  const char* args;   // {out} stands for `given`, in the scratch folder
  const char* given;  // the output's name: a file, or --frames' folder
  const char* fifo;   // the file written, there
  const char* magic;  // how what the reader got begins
};

class EveryWriter : public ::testing::TestWithParam<Writer> {};

// Each writer given a FIFO: its reader gets the whole output, and the FIFO stays
// one (renaming a finished file onto it would replace it and leave the reader
// waiting for ever).
TEST_P(EveryWriter, WritesAFifoAsItIs) {
  const Writer& w = GetParam();
  ScratchFolder dir(std::string("fifo-") + w.name);
  const std::filesystem::path fifo = dir.path() / w.fifo;
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string args = w.args;
  args.replace(args.find("{out}"), 5, dir / w.given);
  // The reader gives up in time if quib never opens the FIFO.
  const auto r = run_command("timeout 60 cat " + fifo.string() + " > " + dir / "got" + " & c=$!; " + quib() + " " +
                             args + " >/dev/null 2>&1; e=$?; wait $c; echo $e");
  EXPECT_EQ(r.out, "0\n");
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
  const std::string got = contents(dir.path() / "got");
  EXPECT_EQ(got.substr(0, std::string(w.magic).size()), w.magic);
  EXPECT_FALSE(std::filesystem::exists(fifo.string() + ".part"));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, EveryWriter,
    ::testing::Values(
        Writer{"timeline", "--headless --esc-at 500 --timeline {out}", "t.jsonl", "t.jsonl", "{\"event\":\"scene\""},
        Writer{"wav", "--headless --esc-at 500 --wav {out}", "s.wav", "s.wav", "RIFF"},
        Writer{"module", "--export-module {out}", "m.mod", "m.mod", "quib"},
        Writer{"screenshot", "--screenshot-at 100 {out}", "s.png", "s.png", "\x89PNG"},
        Writer{"frames", "--headless --esc-at 100 --frames {out}", "f", "f/frame_000000.png", "\x89PNG"},
        Writer{"record", "--record-size 320x240 --esc-at 300 --record {out}", "v.mkv", "v.mkv", "\x1A\x45\xDF\xA3"}),
    [](const auto& writer) { return std::string(writer.param.name); });

TEST(Outputs, ALinkStaysALinkAndItsTargetGetsTheFile) {
  ScratchFolder dir("link");
  std::filesystem::create_directories(dir.path() / "links");
  std::filesystem::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "data/old.jsonl") << "before\n";
  // One to an existing file, one dangling: both through a relative path.
  std::filesystem::create_symlink("../data/old.jsonl", dir.path() / "links/old.jsonl");
  std::filesystem::create_symlink("../data/new.wav", dir.path() / "links/new.wav");
  const auto r =
      quib_run("--headless --esc-at 500 --timeline " + dir / "links/old.jsonl" + " --wav " + dir / "links/new.wav");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "links/old.jsonl"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "links/new.wav"));
  EXPECT_EQ(contents(dir.path() / "data/old.jsonl").rfind("{\"event\":\"scene\"", 0), 0u);
  EXPECT_EQ(contents(dir.path() / "data/new.wav").rfind("RIFF", 0), 0u);
  // The temporaries were beside the targets, and are gone.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

// "-": the data alone on standard output, the end message on standard error.
TEST(Outputs, DashIsStandardOutputAndTheEndMessageMovesToStandardError) {
  ScratchFolder dir("dash");
  const std::string err = " 2>" + dir / "err";
  const auto timeline = run_command(quib() + " --headless --esc-at 2000 --timeline -" + err);
  EXPECT_EQ(timeline.exit_code, 0);
  EXPECT_EQ(contents(dir.path() / "err"), END_LINE);
  ASSERT_FALSE(timeline.out.empty());
  std::size_t lines = 0;
  for (std::size_t at = 0; at < timeline.out.size(); at = timeline.out.find('\n', at) + 1, ++lines)
    EXPECT_EQ(timeline.out.compare(at, 9, "{\"event\":"), 0) << timeline.out.substr(at, 80);
  EXPECT_GE(lines, 3u);  // scene 1, the first song position, the end
  EXPECT_NE(timeline.out.find("{\"event\":\"end\""), std::string::npos);

  // A pipe cannot be rewound: the WAV header gives the usual unknown lengths.
  const auto wav = run_command(quib() + " --headless --esc-at 1000 --wav -" + err + " | cat");
  EXPECT_EQ(wav.exit_code, 0);
  EXPECT_EQ(contents(dir.path() / "err"), END_LINE);
  ASSERT_GT(wav.out.size(), 44u + 4 * 48000 * 9 / 10);
  EXPECT_EQ(wav.out.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(wav.out, 4), 0xFFFFFFFFu);
  EXPECT_EQ(le32(wav.out, 40), 0xFFFFFFFFu);
}

// What /dev/stdout is, made in the scratch folder: a link to the process's own
// standard output, a pipe here. It is written as the pipe it is.
TEST(Outputs, ALinkToStandardOutputIsWrittenAsThePipeItIs) {
  ScratchFolder dir("stdout-link");
  std::filesystem::create_symlink("/proc/self/fd/1", dir.path() / "stdout");
  const auto r = run_command(quib() + " --headless --esc-at 1000 --timeline " + dir / "stdout" + " 2>&1 | cat");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("{\"event\":\"scene\"", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("{\"event\":\"end\""), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "stdout"));
}

TEST(Outputs, AWavFileGivesItsTrueLengths) {
  ScratchFolder dir("wav-lengths");
  ASSERT_EQ(quib_run("--headless --esc-at 1000 --wav " + dir / "s.wav").exit_code, 0);
  const std::string wav = contents(dir.path() / "s.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(le32(wav, 40), wav.size() - 44);
}

// The same stretch of the show with the level trimmed: every sample scaled, so the
// power falls by the decibels asked for.
TEST(Outputs, VolumeTrimsTheWavLevel) {
  ScratchFolder dir("wav-volume");
  ASSERT_EQ(quib_run("--headless --esc-at 16000 --wav " + dir / "card.wav").exit_code, 0);
  ASSERT_EQ(quib_run("--headless --esc-at 16000 --volume -12 --wav " + dir / "trimmed.wav").exit_code, 0);
  auto power = [](const std::string& wav) {
    double sum = 0.0;
    for (std::size_t at = 44; at + 1 < wav.size(); at += 2) {
      const double v = static_cast<std::int16_t>(static_cast<unsigned char>(wav[at]) | wav[at + 1] << 8);
      sum += v * v;
    }
    return sum;
  };
  const std::string card = contents(dir.path() / "card.wav");
  const std::string trimmed = contents(dir.path() / "trimmed.wav");
  ASSERT_EQ(card.size(), trimmed.size());
  ASSERT_GT(power(card), 0.0);
  EXPECT_NEAR(10.0 * std::log10(power(trimmed) / power(card)), -12.0, 0.1);
}

// The reader goes after one byte: the next writes fail, which is said on one
// line with a failing exit, and the run stops there rather than at its end.
TEST(Outputs, AReaderThatGoesAwayIsAFailedWrite) {
  ScratchFolder dir("gone");
  const auto status =
      run_command("bash -c '" + quib() + " --headless --esc-at 150000 --timeline - --wav " + dir / "s.wav" + " 2>" +
                  dir / "err" + " | head -c 1 >/dev/null; echo ${PIPESTATUS[0]}'");
  EXPECT_EQ(status.out, "2\n");
  const std::string said = contents(dir.path() / "err");
  EXPECT_NE(said.find("quib: cannot write -: Broken pipe\n"), std::string::npos) << said;
  // Stopped early, the WAV holds a little of the show, complete.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s.wav"));
  EXPECT_LT(std::filesystem::file_size(dir.path() / "s.wav"), 4u * 48000 * 60);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.wav.part"));
}

// The same for an output that is written at once: the module.
TEST(Outputs, AClosedPipeForTheModuleIsOneLineAndExitTwo) {
  ScratchFolder dir("module-pipe");
  // The reader closes its end before quib writes a byte.
  const auto status = run_command("bash -c '" + quib() + " --export-module - 2>" + dir / "err" +
                                  " | (exec 0<&-; sleep 1); echo ${PIPESTATUS[0]}'");
  EXPECT_EQ(status.out, "2\n");
  EXPECT_EQ(contents(dir.path() / "err"), "quib: cannot write -: Broken pipe\n");
}

}  // namespace
}  // namespace quib::testing
