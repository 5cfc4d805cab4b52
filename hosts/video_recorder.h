// The show as a video file with its sound, through FFmpeg's libraries: H.264 video
// at the VGA refresh rate (25,175,000 / 359,200 frames a second, exactly), one frame
// per retrace, or at a whole number of frames a second of the viewer's choosing, and
// the card's sound at 48 kHz beside it, in step to the sample: FLAC in .mkv files,
// AAC in .mp4 and .mov. Those three are the containers it writes: in each both
// streams begin at time 0 and end together (other containers keep AAC's encoder
// delay, or start the streams late).
//
// At the VGA's rate frame k of the file is the snapshot of retrace first + k, shown
// from machine time retrace_start(first + k). At N frames a second it is what the
// frame rate converter makes of the time from retrace_start(first) + k / N s on:
// the snapshot on screen then, or the blend of those shown until frame k + 1.
// Sound sample n is what the card played at retrace_start(first) + n / 48,000 s
// either way. The file is an output file as output_file.h
// has it: a regular file is written under a temporary name and moved to its own
// name only when it is complete. A FIFO is written as it comes, which only Matroska
// allows: MP4 and QuickTime go back to the start at the end.
//
// The pictures are scaled on the caller's thread; encoding and writing run on a
// thread of their own, so that the machine, the scaling and the encoder overlap.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/frame_rate_converter.h"
#include "hosts/output_file.h"
#include "hosts/overlay_burn.h"
#include "hosts/sharp_scaler.h"
#include "pc/host.h"
#include "pc/machine_time.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;

namespace pc {

struct RecordingOptions {
  std::string path;  // the container follows the extension: .mkv, .mp4 or .mov
  int width = SHARP_DEFAULT_WIDTH;
  int height = SHARP_DEFAULT_HEIGHT;
  // Lossless H.264 in RGB, exactly the DAC's colours (needs .mkv).
  bool lossless = false;
  int fps = 0;        // frames a second; 0 for the VGA's own, one frame per retrace
  bool blend = true;  // at another rate: blend the frames of each frame's time
};

class VideoRecorder {
 public:
  static constexpr int SOUND_RATE = 48'000;

  VideoRecorder();
  ~VideoRecorder();  // a recording never finished leaves no file behind
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // What can be refused before anything is opened or created, without FFmpeg: a
  // file type quib does not write, lossless outside .mkv, an .mp4 or .mov to a FIFO.
  // False with a one-line `error`.
  static bool check(const RecordingOptions& options, std::string& error);

  // Checks as above, opens the encoders and creates the file; false with a
  // one-line `error` (and no file) when any of it fails.
  bool open(const RecordingOptions& options, std::string& error);

  // The recording begins at machine time `start`: its first frame is the first
  // retrace from then on, and the sound handed to `sound` begins at `start`.
  void begin(machine_ns start);
  void frame(const Snapshot& snapshot);
  // An image drawn over every picture from now on, at its bottom left, each of its
  // pixels a block of picture width / 1280 (at least 1) picture pixels a side. The
  // caller keeps it up to date on the thread that hands over the frames; an image
  // without pixels draws nothing.
  void set_overlay(OverlayImage overlay) { overlay_ = overlay; }
  // Interleaved stereo at 48 kHz, continuing what came before.
  void sound(const std::int16_t* stereo, std::size_t frames);

  // Ends both streams at machine time `end` (the sound is cut or padded with silence
  // to end exactly there), completes the file and gives it its name.
  bool finish(machine_ns end, std::string& error);

  // The first failure while writing (a full disk), if any: the run should stop.
  bool failed() const { return failed_; }
  std::string error() const;

  std::int64_t frames_written() const { return next_pts_; }
  // Machine time of the recording's first frame.
  machine_ns first_frame_time() const;

 private:
  // A frame for the encoding thread: a picture (returned to the free pictures once
  // sent) or sound; a null frame ends that stream.
  struct Job {
    AVFrame* frame;
    bool video;
  };

  bool open_video(const RecordingOptions& options, std::string& error);
  bool open_audio(int codec_id, std::string& error);
  void encode_converted(const FrameRateConverter::Frame& frame);
  void encode_picture(const Snapshot& snapshot, std::int64_t pts);
  void encode_picture(const std::vector<std::uint16_t>& rgb_8_8, std::int64_t pts);
  void burn_in(AVFrame* picture) const;
  AVFrame* free_picture();
  void post_picture(AVFrame* picture, std::int64_t pts);
  void encode_sound_frame(const std::int16_t* stereo, int frames);
  void post(Job job);
  void encode_jobs();
  void send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
  void fail(const std::string& what, int code);
  void stop_encoding();

  std::string path_;
  OutputTarget output_;
  bool created_ = false;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::unique_ptr<SharpScaler> scaler_;
  OverlayImage overlay_;
  int fps_ = 0;
  bool blend_ = true;
  std::unique_ptr<FrameRateConverter> converter_;  // at a rate other than the VGA's
  bool file_open_ = false;
  bool finished_ = false;

  std::int64_t first_retrace_ = 0;
  std::int64_t next_pts_ = 0;                // video frames so far
  std::int64_t sound_to_skip_ = 0;           // 48 kHz frames before the first retrace
  std::int64_t sound_pts_ = 0;               // 48 kHz frames handed to the encoder
  std::vector<std::int16_t> pending_sound_;  // not yet a whole encoder frame

  // Between this thread and the encoding thread.
  std::thread encoder_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<AVFrame*> pictures_, free_pictures_;
  bool no_more_jobs_ = false;
  std::atomic<bool> failed_{false};
  std::string error_;
};

}  // namespace pc
