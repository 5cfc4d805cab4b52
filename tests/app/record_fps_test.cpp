// quib --record-fps: recordings at a rate of their own, checked against the
// headless run's frames and their times, computed here from the VGA's timing alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/media_reader.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

// The first second of scene 1, whose strobe blacks out every other retrace.
constexpr std::int64_t PART_MS = 1000;
const std::string PART = " --esc-at " + std::to_string(PART_MS);
constexpr std::int64_t NS = 1'000'000'000;

// Retrace i begins at floor(i x 800 x 449 / 25,175,000 s) = floor(i x 14,368,000,000 / 1007) ns.
std::int64_t retrace_start(std::int64_t i) { return i * 14'368'000'000 / 1007; }
// Frame k of an N fps recording stands for [floor(k / N s), floor((k + 1) / N s)).
std::int64_t frame_time(std::int64_t k, int fps) { return k * NS / fps; }

// The headless run's frames of the part as 320 x 200 RGB, by retrace number
// (power-on's blank screen first).
std::vector<std::vector<std::uint8_t>> headless_frames(const ScratchFolder& dir) {
  EXPECT_EQ(quib_run("--headless --frames " + dir / "frames" + PART).exit_code, 0);
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 0;; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame_%06d.png", i);
    const DecodedMedia png = decode_media(dir / name, true);
    if (!png.ok) return frames;
    frames.push_back(png.frames_rgb.at(0));
  }
}

// Where two pictures first differ, for the message; empty when they are the same.
std::string difference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& expected) {
  if (got.size() != expected.size())
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size());
  const auto at = std::mismatch(got.begin(), got.end(), expected.begin());
  if (at.first == got.end()) return "";
  return "value " + std::to_string(at.first - got.begin()) + " is " + std::to_string(*at.first) + ", not " +
         std::to_string(*at.second);
}

DecodedMedia lossless_recording(const ScratchFolder& dir, const std::string& name, const std::string& args) {
  EXPECT_EQ(quib_run("--record " + dir / name + " --lossless --record-size 320x200 " + args + PART).exit_code, 0);
  return decode_media(dir / name, true);
}

TEST(RecordFps, RecordingsAtEachRateHoldThatRateAndLastThePartWithItsSound) {
  ScratchFolder dir("rates");
  for (const int fps : {60, 50, 30}) {
    const std::string file = dir / ("part" + std::to_string(fps) + ".mp4");
    ASSERT_EQ(quib_run("--record " + file + " --record-fps " + std::to_string(fps) + PART).exit_code, 0);
    const DecodedMedia m = decode_media(file);
    ASSERT_TRUE(m.ok) << fps;
    EXPECT_EQ(m.rate_num, fps);
    EXPECT_EQ(m.rate_den, 1);
    // The pictures end on the frame on screen when the show ends, the sound on the
    // last whole sample.
    const double period = 1.0 / fps;
    const double video = static_cast<double>(m.frame_hashes.size()) * period;
    EXPECT_NEAR(m.audio_seconds, static_cast<double>(PART_MS) / 1000.0, period) << fps;
    EXPECT_GE(video, m.audio_seconds) << fps;
    EXPECT_LE(video - m.audio_seconds, period + 1.0 / 48000.0) << fps;
  }
}

TEST(RecordFps, TwoRecordingsAreIdenticalAndTheSoundIsTheVgaRateRecordingsSound) {
  ScratchFolder dir("same");
  for (const char* name : {"a.mkv", "b.mkv"})
    ASSERT_EQ(quib_run("--record " + dir / name + " --record-fps 60" + PART).exit_code, 0);
  ASSERT_EQ(quib_run("--record " + dir / "vga.mkv" + PART).exit_code, 0);
  const DecodedMedia a = decode_media(dir / "a.mkv");
  const DecodedMedia b = decode_media(dir / "b.mkv");
  const DecodedMedia vga = decode_media(dir / "vga.mkv");
  ASSERT_EQ(a.frame_hashes.size(), 61u);  // frames 0 to 60: the last is on screen at the end
  EXPECT_EQ(a.frame_hashes, b.frame_hashes);
  EXPECT_EQ(a.sound, b.sound);
  EXPECT_EQ(a.sound, vga.sound);
}

TEST(RecordFps, SampledFrameKIsTheFrameOnScreenAtKSixtiethsOfASecond) {
  ScratchFolder dir("sampled");
  const auto frames = headless_frames(dir);
  const DecodedMedia m = lossless_recording(dir, "s.mkv", "--record-fps 60 --frame-blend off");
  ASSERT_EQ(m.frames_rgb.size(), 61u);
  for (std::int64_t k = 0; k < 61; ++k) {
    std::size_t shown = 0;  // the newest retrace begun by then
    while (shown + 1 < frames.size() && retrace_start(static_cast<std::int64_t>(shown) + 1) <= frame_time(k, 60))
      ++shown;
    EXPECT_EQ(difference(m.frames_rgb[static_cast<std::size_t>(k)], frames[shown]), "")
        << "frame " << k << ", retrace " << shown;
  }
}

TEST(RecordFps, BlendedFrameKIsTheMeanOfTheFramesShownInItsTimeWeightedByHowLong) {
  ScratchFolder dir("blended");
  const auto frames = headless_frames(dir);
  const DecodedMedia m = lossless_recording(dir, "b.mkv", "--record-fps 60");
  ASSERT_EQ(m.frames_rgb.size(), 61u);
  int mixed = 0;
  for (std::int64_t k = 0; k < 61; ++k) {
    const std::int64_t from = frame_time(k, 60), to = frame_time(k + 1, 60);
    std::vector<std::uint64_t> sums(64000 * 3, 0);
    // The last retrace stays on screen past the end.
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::int64_t begin = retrace_start(static_cast<std::int64_t>(i));
      const std::int64_t end = i + 1 < frames.size() ? retrace_start(static_cast<std::int64_t>(i) + 1) : INT64_MAX;
      const std::int64_t shown = std::min(end, to) - std::max(begin, from);
      if (shown <= 0) continue;
      for (std::size_t v = 0; v < sums.size(); ++v) sums[v] += frames[i][v] * static_cast<std::uint64_t>(shown);
    }
    // The mean with 8 fraction bits, then rounded to 8 bits: both half up.
    const auto total = static_cast<std::uint64_t>(to - from);
    std::vector<std::uint8_t> expected(sums.size());
    for (std::size_t v = 0; v < sums.size(); ++v)
      expected[v] = static_cast<std::uint8_t>(((sums[v] * 256 + total / 2) / total + 128) >> 8);
    const auto& got = m.frames_rgb[static_cast<std::size_t>(k)];
    ASSERT_EQ(difference(got, expected), "") << "frame " << k;
    bool is_a_retrace = false;
    for (const auto& frame : frames) is_a_retrace = is_a_retrace || frame == got;
    mixed += is_a_retrace ? 0 : 1;
  }
  EXPECT_GT(mixed, 30);  // the strobe: most frames mix a black retrace with a lit one
}

}  // namespace
}  // namespace quib::testing
