// quib --record, read back as a player reads it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <filesystem>

#include "tests/support/media_reader.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

// A second of scene 2: it starts at 14.553 s, Esc at 15.6 s ends the show.
constexpr const char* PART = "--start-at 2 --esc-at 15600";
constexpr double PART_SECONDS = 15.600 - 14.553;

struct Container {
  const char* extension;
  const char* sound_codec;
};

class RecordingStreams : public ::testing::TestWithParam<Container> {};

TEST_P(RecordingStreams, HoldH264At70HzIn4By3AndSoundAt48kHzLastingThePart) {
  ScratchFolder dir("streams");
  const std::string file = dir / (std::string("part.") + GetParam().extension);
  const auto r = quib_run(std::string("--record ") + file + " " + PART);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const DecodedMedia m = decode_media(file);
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.video_codec, "h264");
  EXPECT_EQ(m.width, 1280);
  EXPECT_EQ(m.height, 960);
  EXPECT_EQ(m.aspect_num, 4);
  EXPECT_EQ(m.aspect_den, 3);
  // Matroska keeps millisecond timestamps, from which the rate reads 23549/336.
  EXPECT_NEAR(static_cast<double>(m.rate_num) / m.rate_den, VGA_HZ, 0.001);
  EXPECT_EQ(m.audio_codec, GetParam().sound_codec);
  EXPECT_EQ(m.sample_rate, 48000);
  EXPECT_EQ(m.channels, 2);

  // Both streams last the part, to within one frame; the pictures end on the
  // frame that is showing when the show ends, the sound on the last whole sample.
  const double period = 1.0 / VGA_HZ;
  const double sample = 1.0 / 48000.0;
  const double video = static_cast<double>(m.frame_hashes.size()) * period;
  // AAC decoders return the encoder's padding after the end; the file states the length.
  const double sound = m.audio_seconds > 0 ? m.audio_seconds : static_cast<double>(m.sound.size() / 2) / 48000.0;
  EXPECT_NEAR(video, PART_SECONDS, period + 0.001);
  EXPECT_NEAR(sound, PART_SECONDS, period);
  EXPECT_GE(video, sound);
  EXPECT_LE(video - sound, period + sample);
}

INSTANTIATE_TEST_SUITE_P(Containers, RecordingStreams,
                         ::testing::Values(Container{"mkv", "flac"}, Container{"mp4", "aac"}, Container{"mov", "aac"}),
                         [](const auto& container) { return std::string(container.param.extension); });

TEST(Recording, TwoRecordingsOfThePartAreIdenticalFrameForFrame) {
  ScratchFolder dir("twice");
  for (const char* name : {"a.mkv", "b.mkv"}) ASSERT_EQ(quib_run("--record " + dir / name + " " + PART).exit_code, 0);
  const DecodedMedia a = decode_media(dir / "a.mkv");
  const DecodedMedia b = decode_media(dir / "b.mkv");
  ASSERT_GT(a.frame_hashes.size(), 70u);
  EXPECT_EQ(a.frame_hashes, b.frame_hashes);
  EXPECT_EQ(a.sound, b.sound);
}

TEST(Recording, EachFrameIsTheHeadlessRunsFrameOfThatRetrace) {
  // Lossless and at the screen's own size, the recording holds the DAC's colours of
  // every retrace exactly: frame k is retrace k, as --frames saves it.
  ScratchFolder dir("same-frames");
  ASSERT_EQ(quib_run("--record " + dir / "l.mkv" + " --lossless --record-size 320x200 --esc-at 1000").exit_code, 0);
  ASSERT_EQ(quib_run("--headless --esc-at 1000 --every 9 --frames " + dir / "frames").exit_code, 0);
  const DecodedMedia recording = decode_media(dir / "l.mkv", true);
  EXPECT_EQ(recording.aspect_num, 4);
  EXPECT_EQ(recording.aspect_den, 3);
  // Power-on shows a black screen until the first retrace.
  ASSERT_FALSE(recording.frames_rgb.empty());
  EXPECT_EQ(std::count(recording.frames_rgb[0].begin(), recording.frames_rgb[0].end(), 0),
            static_cast<std::ptrdiff_t>(recording.frames_rgb[0].size()));
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "frames")) {
    const std::size_t index = std::stoul(entry.path().stem().string().substr(6));  // frame_NNNNNN
    ASSERT_LT(index, recording.frame_hashes.size());
    const DecodedMedia png = decode_media(entry.path().string());
    ASSERT_EQ(png.frame_hashes.size(), 1u);
    EXPECT_EQ(png.frame_hashes[0], recording.frame_hashes[index]) << entry.path();
    ++compared;
  }
  EXPECT_EQ(compared, 8);  // power-on, then retraces 9, 18, ... 63 within the first second
}

TEST(Recording, SoundIsTheWavSoundSampleForSample) {
  // The same run to a WAV file and to a recording: the recording's sound sample n
  // is the WAV's sample n, so it is as much in step with machine time. The WAV file
  // also keeps the resampler's last sample or two past the end.
  ScratchFolder dir("sound");
  ASSERT_EQ(quib_run("--record " + dir / "s.mkv" + " --esc-at 1500").exit_code, 0);
  ASSERT_EQ(quib_run("--headless --esc-at 1500 --wav " + dir / "s.wav").exit_code, 0);
  const DecodedMedia m = decode_media(dir / "s.mkv");
  const std::vector<std::int16_t> wav = wav_samples(dir / "s.wav");
  ASSERT_EQ(m.sound.size(), 2u * 72000u);  // 1.5 s at 48 kHz, stereo
  ASSERT_GE(wav.size(), m.sound.size());
  ASSERT_LE(wav.size(), m.sound.size() + 2 * 2);
  EXPECT_TRUE(std::equal(m.sound.begin(), m.sound.end(), wav.begin()));
  EXPECT_NE(std::count(wav.begin(), wav.end(), 0), static_cast<std::ptrdiff_t>(wav.size()));  // the music plays
}

TEST(Recording, BadOutputsAreRefusedOnOneLineAndLeaveNoFile) {
  ScratchFolder dir("bad");
  std::filesystem::create_symlink("/dev/full", dir.path() / "full.mkv");
  struct Case {
    std::string file, args, says;
  };
  const Case cases[] = {
      {dir / "missing/show.mkv", "", "No such file or directory"},
      {"/proc/quib-show.mkv", "", "cannot write /proc/quib-show.mkv"},
      {dir / "full.mkv", "", "No space left on device"},
      {dir / "show.xyz", "", "cannot record to " + dir / "show.xyz" + ": quib writes .mkv, .mp4 or .mov"},
      {dir / "show", "", "quib writes .mkv, .mp4 or .mov"},
      {dir / "show.webm", "", "quib writes .mkv, .mp4 or .mov"},
      {dir / "show.avi", "", "quib writes .mkv, .mp4 or .mov"},
      {dir / "show.ts", "", "quib writes .mkv, .mp4 or .mov"},
      {dir / "show.mp4", "--lossless", "lossless recordings need a .mkv file"},
  };
  for (const Case& c : cases) {
    const auto r = run_command(quib() + " --record " + c.file + " " + c.args + " --esc-at 3000 2>&1 >/dev/null");
    EXPECT_EQ(r.exit_code, 2) << c.file;
    EXPECT_EQ(r.out.rfind("quib: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    if (c.file != dir / "full.mkv") {
      EXPECT_FALSE(std::filesystem::exists(c.file)) << c.file;
    }
    EXPECT_FALSE(std::filesystem::exists(c.file + ".part")) << c.file;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "full.mkv"));  // left as it was
}

TEST(Recording, CtrlCEndsTheRunCleanlyAndKeepsWhatWasRecorded) {
  ScratchFolder dir("stop");
  const std::string file = dir / "stopped.mkv";
  const auto r = run_command("sh -c '" + quib() + " --record-size 320x240 --record " + file +
                             " 2>&1 >/dev/null & q=$!; sleep 1; kill -INT $q; wait $q; echo \"exit=$?\"'");
  EXPECT_NE(r.out.find("recording stopped at"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("exit=130"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
  const DecodedMedia m = decode_media(file);
  ASSERT_TRUE(m.ok);
  EXPECT_GT(m.frame_hashes.size(), 10u);
  EXPECT_NEAR(static_cast<double>(m.frame_hashes.size()) / VGA_HZ, static_cast<double>(m.sound.size() / 2) / 48000.0,
              1.0 / VGA_HZ + 1.0 / 48000.0);
}

}  // namespace
}  // namespace quib::testing
