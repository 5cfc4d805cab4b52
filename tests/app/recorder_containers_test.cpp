// The containers quib --record writes, read back as a player reads them: in each
// both streams begin at time 0 and end together, with the part's every frame and
// sample; a FIFO takes Matroska as it comes; anything else is refused before a
// file is made.
#include <gtest/gtest.h>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/video_recorder.h"
#include "tests/support/media_reader.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

// 1.5 s from power-on: retraces 0 to 105 begin before the end (105 at 1,498.2 ms).
const std::string PART = " --record-size 320x240 --esc-at 1500";
constexpr std::size_t PART_FRAMES = 106;
constexpr std::int64_t PART_SAMPLES = 72'000;
// The VGA's frame period, 1796 / 125,875 s.
constexpr AVRational PERIOD{1'796, 125'875};

// What the container says of its timing: each video frame's time and the time of
// the first sample a player plays (the first packet's, after what it says to skip).
struct Timing {
  AVRational video_time_base{0, 1};
  std::vector<std::int64_t> video_pts;  // in presentation order
  double first_sound = -1;              // seconds
};

Timing timing_of(const std::string& path) {
  Timing timing;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return timing;
  avformat_find_stream_info(format, nullptr);
  const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  timing.video_time_base = format->streams[video]->time_base;
  AVPacket* packet = av_packet_alloc();
  bool first_audio = true;
  while (av_read_frame(format, packet) == 0) {
    if (packet->stream_index == video) timing.video_pts.push_back(packet->pts);
    if (packet->stream_index == audio && first_audio) {
      first_audio = false;
      std::int64_t skip = 0;  // samples, at the sound's rate
      std::size_t size = 0;
      if (const std::uint8_t* side = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size); size >= 4)
        skip = AV_RL32(side);
      const AVStream* st = format->streams[audio];
      timing.first_sound = static_cast<double>(packet->pts) * av_q2d(st->time_base) +
                           static_cast<double>(skip) / st->codecpar->sample_rate;
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  std::sort(timing.video_pts.begin(), timing.video_pts.end());
  return timing;
}

// The shift of `got` against `expected` (left channel) that matches them best,
// within +-`range` samples: 0 when the sound is in its place. AAC's encoder delay,
// kept, would show as 1024.
int best_lag(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& expected, int range) {
  const std::size_t from = static_cast<std::size_t>(range), to = expected.size() / 2 - from;
  int best = 0;
  double best_sum = 0;
  for (int lag = -range; lag <= range; ++lag) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
      const auto j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + lag);
      if (2 * j < got.size()) sum += static_cast<double>(got[2 * j]) * expected[2 * i];
    }
    if (sum > best_sum) {
      best_sum = sum;
      best = lag;
    }
  }
  return best;
}

struct Container {
  const char* extension;
  const char* sound_codec;
};

class RecorderContainers : public ::testing::TestWithParam<Container> {};

TEST_P(RecorderContainers, StartBothStreamsAtZeroAndHoldEveryFrameAndSampleOfThePart) {
  const Container c = GetParam();
  ScratchFolder dir(std::string("container-") + c.extension);
  const std::string file = dir / (std::string("part.") + c.extension);
  ASSERT_EQ(quib_run("--record " + file + PART).exit_code, 0);
  ASSERT_EQ(quib_run("--record " + dir / "reference.mkv" + PART).exit_code, 0);
  ASSERT_EQ(quib_run("--headless --esc-at 1500 --wav " + dir / "part.wav").exit_code, 0);
  const DecodedMedia m = decode_media(file);
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.audio_codec, c.sound_codec);

  // The same encoder makes the same pictures in every container: none is lost,
  // added or moved, the first among them.
  const DecodedMedia reference = decode_media(dir / "reference.mkv");
  ASSERT_EQ(m.frame_hashes.size(), PART_FRAMES);
  EXPECT_EQ(m.frame_hashes, reference.frame_hashes);

  // Frame k at k periods: exactly where the time base allows it, else rounded to
  // the nearest step of it (Matroska's milliseconds).
  const Timing t = timing_of(file);
  std::vector<std::int64_t> frame_times;
  for (std::size_t k = 0; k < PART_FRAMES; ++k)
    frame_times.push_back(av_rescale_q(static_cast<std::int64_t>(k), PERIOD, t.video_time_base));
  EXPECT_EQ(t.video_pts, frame_times);
  if (std::string(c.extension) != "mkv") {
    EXPECT_EQ(av_cmp_q(t.video_time_base, av_div_q(PERIOD, AVRational{static_cast<int>(frame_times.at(1)), 1})), 0)
        << "a frame is not a whole number of steps of the time base";
  }

  // The sound starts at 0 too, with no encoder delay heard: sample n is the WAV's
  // sample n, shifted by nothing. It ends with the part.
  EXPECT_DOUBLE_EQ(t.first_sound, 0.0);
  const std::vector<std::int16_t> wav = wav_samples(dir / "part.wav");
  EXPECT_EQ(best_lag(m.sound, wav, 1500), 0);
  const double sound_seconds =
      m.audio_seconds > 0 ? m.audio_seconds : static_cast<double>(m.sound.size() / 2) / 48'000.0;
  EXPECT_NEAR(sound_seconds, static_cast<double>(PART_SAMPLES) / 48'000.0, 0.5 / 48'000.0);
  const double video_seconds = static_cast<double>(PART_FRAMES) * av_q2d(PERIOD);
  EXPECT_GE(video_seconds, sound_seconds);
  EXPECT_LE(video_seconds - sound_seconds, av_q2d(PERIOD));
}

INSTANTIATE_TEST_SUITE_P(Written, RecorderContainers,
                         ::testing::Values(Container{"mkv", "flac"}, Container{"mp4", "aac"}, Container{"mov", "aac"}),
                         [](const auto& container) { return std::string(container.param.extension); });

TEST(RecorderContainers, OnlyTheContainersWrittenCorrectlyAreTakenAndNothingIsMadeToSaySo) {
  ScratchFolder dir("check");
  ASSERT_EQ(::mkfifo((dir / "pipe.mp4").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.mov").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.mkv").c_str(), 0600), 0);
  const std::string writes = "quib writes .mkv, .mp4 or .mov";
  struct Case {
    std::string name;
    bool lossless;
    std::string says;  // empty: taken
  };
  const Case cases[] = {
      {"show.mkv", false, ""},
      {"show.mp4", false, ""},
      {"show.mov", false, ""},
      {"SHOW.MKV", true, ""},
      {"pipe.mkv", false, ""},
      // AAC's encoder delay kept as sound, streams starting late, or no H.264 at all.
      {"show.avi", false, writes},
      {"show.flv", false, writes},
      {"show.nut", false, writes},
      {"show.ts", false, writes},
      {"show.m4v", false, writes},
      {"show.3gp", false, writes},
      {"show.webm", false, writes},
      {"show", false, writes},
      {"show.mp4", true, "lossless recordings need a .mkv file"},
      {"show.mov", true, "lossless recordings need a .mkv file"},
      {"pipe.mp4", false, "an .mp4 file needs seeking: record to a regular file, or use .mkv for a pipe"},
      {"pipe.mov", false, "a .mov file needs seeking: record to a regular file, or use .mkv for a pipe"},
  };
  for (const Case& c : cases) {
    pc::RecordingOptions options;
    options.path = dir / c.name;
    options.lossless = c.lossless;
    std::string error;
    const bool taken = pc::VideoRecorder::check(options, error);
    EXPECT_EQ(taken, c.says.empty()) << c.name << ": " << error;
    if (!c.says.empty()) {
      EXPECT_EQ(error, "cannot record to " + options.path + ": " + c.says);
    }
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 3u);  // the three FIFOs, nothing else
}

TEST(RecorderContainers, MatroskaStreamsToAFifoAsToAFile) {
  ScratchFolder dir("fifo");
  const std::string fifo = dir / "stream.mkv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader copies what comes until the writer closes. `timeout` only guards
  // against a run that never ends; it times nothing.
  const auto r =
      run_command("cd " + dir.path().string() + " && { timeout 60 cat stream.mkv > copy.mkv & } && timeout 60 " +
                  quib() + " --record stream.mkv" + PART + " 2>&1 >/dev/null; q=$?; wait; echo \"exit=$q\"");
  ASSERT_NE(r.out.find("exit=0"), std::string::npos) << r.out;
  ASSERT_EQ(quib_run("--record " + dir / "file.mkv" + PART).exit_code, 0);
  const DecodedMedia streamed = decode_media(dir / "copy.mkv");
  const DecodedMedia file = decode_media(dir / "file.mkv");
  ASSERT_TRUE(streamed.ok);
  EXPECT_EQ(streamed.frame_hashes.size(), PART_FRAMES);
  EXPECT_EQ(streamed.frame_hashes, file.frame_hashes);
  EXPECT_EQ(streamed.sound, file.sound);
  struct stat st {};
  EXPECT_TRUE(::stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));  // still the FIFO
}

TEST(RecorderContainers, AnMp4OrMovForAFifoIsRefusedWithoutOpeningIt) {
  ScratchFolder dir("fifo-mp4");
  for (const char* name : {"stream.mp4", "stream.mov"}) {
    const std::string fifo = dir / name;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening the FIFO would wait for a reader that never comes: `timeout` ends that.
    const auto r = run_command("timeout 60 " + quib() + " --record " + fifo + PART + " 2>&1 >/dev/null");
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_EQ(r.out.rfind("quib: cannot record to " + fifo + ": ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("needs seeking: record to a regular file, or use .mkv for a pipe"), std::string::npos);
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    struct stat st {};
    EXPECT_TRUE(::stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_FALSE(std::filesystem::exists(fifo + ".part"));
  }
}

}  // namespace
}  // namespace quib::testing
