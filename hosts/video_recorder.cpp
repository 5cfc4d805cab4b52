#include "hosts/video_recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

#include "hosts/ffmpeg_library.h"
#include "hosts/output_file.h"
#include "pc/vga.h"

namespace pc {

namespace {

// The refresh rate of mode 13h, 25,175,000 / (800 x 449) Hz, in lowest terms.
constexpr AVRational VGA_FRAME_RATE{125'875, 1'796};
constexpr AVRational VGA_FRAME_PERIOD{1'796, 125'875};
// Pictures between the scaler and the encoder: one scaled while the encoder takes
// in the other. More gain nothing (the encoder holds its own copies of the frames
// in flight), and each costs a picture's memory: 9 MB at 2160p.
constexpr int PICTURE_SLOTS = 2;

// The containers quib writes, each checked to start both streams at time 0 and end
// them together: Matroska with FLAC, which has no encoder delay, and MP4 and
// QuickTime with AAC, whose edit lists tell players to skip its encoder delay.
// Others fall short: AVI and MPEG-TS play that delay as sound, and FLV, NUT and
// MPEG-TS start both streams tens of milliseconds late.
struct Container {
  const char* extension;
  const char* muxer;  // FFmpeg's name for it
  const char* file;   // for messages
  bool matroska;      // FLAC sound, lossless video, and no seeking needed
};
constexpr Container CONTAINERS[] = {
    {".mkv", "matroska", "a .mkv file", true},
    {".mp4", "mp4", "an .mp4 file", false},
    {".mov", "mov", "a .mov file", false},
};
constexpr const char* CONTAINERS_WRITTEN = "quib writes .mkv, .mp4 or .mov";

const Container* container_for(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Container& container : CONTAINERS)
    if (extension == container.extension) return &container;
  return nullptr;
}

// A FIFO or a socket: written only onwards, never back at the start.
bool is_pipe(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// x264's threads for a picture size. Frame threads give the same file for the same
// count, and so does the lookahead's split, so the counts follow the options alone,
// never the machine. Up to 1920 x 1440, eight frame threads (more gain little: each
// frame's motion search waits for rows of the one before). Above, each frame thread
// holds pictures of tens of MB (the input with its quarter-size planes for the
// lookahead, the reference with its half-pixel planes), about 50 MB a thread at
// 2880 x 2160, so four keep a 2160p recording under 600 MB. The lookahead (frame
// types, scene cuts), on one thread, manages only about 60 frames a second at 2160p
// and held the whole encoder to that: there it gets four threads. Its buffer of
// frames analysed ahead shrinks to one, which changes no decision (nor a bit).
struct EncoderThreads {
  int frame_threads;
  const char* x264_params;  // or null: x264's own choices for that count
};
EncoderThreads encoder_threads(int width, int height) {
  constexpr long LARGE = 1920L * 1440L;
  if (static_cast<long>(width) * height <= LARGE) return {8, nullptr};
  return {4, "lookahead-threads=4:sync-lookahead=1"};
}

std::string av_message(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ffmpeg::av_strerror(code, text, sizeof text);
  return text;
}

// FFmpeg would print its own lines; the last error it logged goes into ours.
std::mutex logged_mutex;
std::string logged_error;

extern "C" void keep_logged_error(void* /*context*/, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char text[256];
  const int written = std::vsnprintf(text, sizeof text, format, args);
  if (written <= 0) return;
  std::size_t length = std::min(static_cast<std::size_t>(written), sizeof text - 1);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == ' ')) --length;
  if (length == 0) return;
  std::lock_guard<std::mutex> lock(logged_mutex);
  logged_error.assign(text, length);
}

std::string take_logged_error() {
  std::lock_guard<std::mutex> lock(logged_mutex);
  return std::exchange(logged_error, {});
}

std::string with_logged_error(const std::string& reason) {
  const std::string logged = take_logged_error();
  return logged.empty() ? reason : reason + "; " + logged;
}

}  // namespace

VideoRecorder::VideoRecorder() = default;

VideoRecorder::~VideoRecorder() {
  stop_encoding();
  if (!ffmpeg::loaded()) return;  // nothing was opened
  if (file_open_ && format_ != nullptr) ffmpeg::avio_closep(&format_->pb);
  if (!finished_ && created_ && !output_.direct()) std::remove(output_.temporary.c_str());
  for (AVFrame*& picture : pictures_) ffmpeg::av_frame_free(&picture);
  for (Job& job : jobs_) ffmpeg::av_frame_free(&job.frame);
  ffmpeg::av_packet_free(&packet_);
  ffmpeg::avcodec_free_context(&video_);
  ffmpeg::avcodec_free_context(&audio_);
  ffmpeg::avformat_free_context(format_);
}

bool VideoRecorder::check(const RecordingOptions& options, std::string& error) {
  const std::string cannot = "cannot record to " + options.path + ": ";
  const Container* container = container_for(options.path);
  if (container == nullptr) {
    error = cannot + CONTAINERS_WRITTEN;
    return false;
  }
  if (options.lossless && !container->matroska) {
    error = cannot + "lossless recordings need a .mkv file";
    return false;
  }
  // Opening a FIFO would wait for its reader, only to give it nothing.
  if (!container->matroska && is_pipe(options.path)) {
    error = cannot + container->file + " needs seeking: record to a regular file, or use .mkv for a pipe";
    return false;
  }
  return true;
}

bool VideoRecorder::open(const RecordingOptions& options, std::string& error) {
  if (!check(options, error) || !ffmpeg::load(error)) return false;
  // The encoders' statistics are not for the viewer; real trouble comes back as errors.
  ffmpeg::av_log_set_level(AV_LOG_ERROR);
  ffmpeg::av_log_set_callback(keep_logged_error);
  take_logged_error();  // what an earlier recorder left is not this one's
  path_ = options.path;
  const Container& kind = *container_for(path_);
  const AVOutputFormat* container = ffmpeg::av_guess_format(kind.muxer, nullptr, nullptr);
  if (container == nullptr) {
    error = std::string("cannot record: this FFmpeg has no ") + kind.muxer + " writer";
    return false;
  }
  const AVCodecID sound_codec = kind.matroska ? AV_CODEC_ID_FLAC : AV_CODEC_ID_AAC;
  const auto output = resolve_output(path_, error);
  if (!output) return false;
  output_ = *output;
  const std::string target = output_.direct() ? path_ : output_.temporary;
  if (ffmpeg::avformat_alloc_output_context2(&format_, container, nullptr, target.c_str()) < 0 || format_ == nullptr) {
    error = "cannot record to " + path_ + ": cannot start the " + container->name + " writer";
    return false;
  }
  // No dates, versions or random identifiers: the same show gives the same file.
  format_->flags |= AVFMT_FLAG_BITEXACT;
  packet_ = ffmpeg::av_packet_alloc();
  if (!open_video(options, error) || !open_audio(sound_codec, error)) return false;

  const int opened = ffmpeg::avio_open(&format_->pb, target.c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) {
    error = cannot_write(path_, with_logged_error(av_message(opened)));
    return false;
  }
  file_open_ = true;
  created_ = true;
  AVDictionary* muxer_options = nullptr;
  // MP4 and QuickTime: the index goes to the front once the file is complete, so
  // that a player can start before it has the whole file.
  if (!kind.matroska) ffmpeg::av_dict_set(&muxer_options, "movflags", "+faststart", 0);
  const int header = ffmpeg::avformat_write_header(format_, &muxer_options);
  ffmpeg::av_dict_free(&muxer_options);
  if (header < 0) {
    error = cannot_write(path_, with_logged_error(av_message(header)));
    return false;
  }
  encoder_ = std::thread([this] { encode_jobs(); });
  return true;
}

bool VideoRecorder::open_video(const RecordingOptions& options, std::string& error) {
  // Lossless: x264's RGB mode, which keeps the DAC's colours exactly. Otherwise the
  // usual 4:2:0 YUV that every player takes.
  const AVCodec* codec = ffmpeg::avcodec_find_encoder_by_name(options.lossless ? "libx264rgb" : "libx264");
  if (codec == nullptr) {
    error = "cannot record: this FFmpeg has no H.264 encoder (libx264)";
    return false;
  }
  video_ = ffmpeg::avcodec_alloc_context3(codec);
  const AVPixelFormat pixels = options.lossless ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P;
  video_->width = options.width;
  video_->height = options.height;
  video_->pix_fmt = pixels;
  fps_ = options.fps;
  blend_ = options.blend;
  const AVRational rate = fps_ > 0 ? AVRational{fps_, 1} : VGA_FRAME_RATE;
  const AVRational period = fps_ > 0 ? AVRational{1, fps_} : VGA_FRAME_PERIOD;
  video_->time_base = period;
  video_->framerate = rate;
  // The screen is 4:3 whatever the picture's size: non-square pixels make it so.
  ffmpeg::av_reduce(&video_->sample_aspect_ratio.num, &video_->sample_aspect_ratio.den, 4LL * options.height,
                    3LL * options.width, 1 << 20);
  video_->gop_size = fps_ > 0 ? 2 * fps_ : 140;  // a key frame at least every two seconds, for seeking
  const EncoderThreads threads = encoder_threads(options.width, options.height);
  video_->thread_count = threads.frame_threads;
  if (threads.x264_params != nullptr) ffmpeg::av_opt_set(video_->priv_data, "x264-params", threads.x264_params, 0);
  if (!options.lossless) {
    video_->color_range = AVCOL_RANGE_MPEG;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
  }
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // A fast preset: the same quality (constant rate factor 20, clean at this size)
  // costs more bytes than a slow one, and the recording runs several times faster
  // than real time. Lossless files are large at any preset: the fastest keeps the
  // recording quick.
  ffmpeg::av_opt_set(video_->priv_data, "preset", options.lossless ? "ultrafast" : "superfast", 0);
  if (options.lossless)
    ffmpeg::av_opt_set(video_->priv_data, "qp", "0", 0);
  else
    ffmpeg::av_opt_set(video_->priv_data, "crf", "20", 0);
  const int opened = ffmpeg::avcodec_open2(video_, codec, nullptr);
  if (opened < 0) {
    error = "cannot record: the H.264 encoder refuses " + std::to_string(options.width) + "x" +
            std::to_string(options.height) + " (" + av_message(opened) + ")";
    return false;
  }
  video_stream_ = ffmpeg::avformat_new_stream(format_, nullptr);
  ffmpeg::avcodec_parameters_from_context(video_stream_->codecpar, video_);
  // A wish: MP4 and QuickTime keep it, Matroska keeps whole milliseconds whatever
  // is asked (FFmpeg's muxer sets every stream's time base to 1/1000 and writes a
  // TimestampScale of 1 ms, with no option for finer), so there the frames step
  // 14 or 15 ms at the VGA's rate.
  video_stream_->time_base = period;
  video_stream_->avg_frame_rate = rate;
  video_stream_->r_frame_rate = rate;
  video_stream_->sample_aspect_ratio = video_->sample_aspect_ratio;

  for (int i = 0; i < PICTURE_SLOTS; ++i) {
    AVFrame* picture = ffmpeg::av_frame_alloc();
    picture->format = pixels;
    picture->width = options.width;
    picture->height = options.height;
    pictures_.push_back(picture);
    if (ffmpeg::av_frame_get_buffer(picture, 0) < 0) {
      error = "cannot record: out of memory";
      return false;
    }
  }
  free_pictures_ = pictures_;
  scaler_ = std::make_unique<SharpScaler>(options.width, options.height,
                                          options.lossless ? SharpScaler::Format::rgb24 : SharpScaler::Format::yuv420);
  return true;
}

bool VideoRecorder::open_audio(int codec_id, std::string& error) {
  const bool flac = codec_id == AV_CODEC_ID_FLAC;
  const AVCodec* codec = ffmpeg::avcodec_find_encoder(static_cast<AVCodecID>(codec_id));
  if (codec == nullptr) {
    error = std::string("cannot record: this FFmpeg has no ") + (flac ? "FLAC" : "AAC") + " encoder";
    return false;
  }
  audio_ = ffmpeg::avcodec_alloc_context3(codec);
  // AAC takes planar float; FLAC keeps the 16-bit samples as they are.
  audio_->sample_fmt = flac ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
  audio_->sample_rate = SOUND_RATE;
  audio_->time_base = AVRational{1, SOUND_RATE};
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  ffmpeg::av_channel_layout_copy(&audio_->ch_layout, &stereo);
  if (!flac) audio_->bit_rate = 256'000;
  audio_->flags |= AV_CODEC_FLAG_BITEXACT;
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = ffmpeg::avcodec_open2(audio_, codec, nullptr);
  if (opened < 0) {
    error = "cannot record: the sound encoder does not start (" + av_message(opened) + ")";
    return false;
  }
  audio_stream_ = ffmpeg::avformat_new_stream(format_, nullptr);
  ffmpeg::avcodec_parameters_from_context(audio_stream_->codecpar, audio_);
  audio_stream_->time_base = audio_->time_base;
  return true;
}

machine_ns VideoRecorder::first_frame_time() const { return retrace_start(first_retrace_); }

std::string VideoRecorder::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void VideoRecorder::begin(machine_ns start) {
  // The first retrace at or after `start`; the sound before it is not part of the file.
  first_retrace_ = Vga::retraces_begun(start) - 1;  // the last one begun by then
  if (retrace_start(first_retrace_) < start) ++first_retrace_;
  const machine_ns lead = retrace_start(first_retrace_) - start;
  sound_to_skip_ = (lead * SOUND_RATE + NS_PER_SECOND / 2) / NS_PER_SECOND;
  if (fps_ > 0)
    converter_ = std::make_unique<FrameRateConverter>(fps_, blend_, first_frame_time(),
                                                      [this](const auto& frame) { encode_converted(frame); });
}

void VideoRecorder::encode_converted(const FrameRateConverter::Frame& frame) {
  if (frame.sampled != nullptr)
    encode_picture(*frame.sampled, frame.index);
  else
    encode_picture(*frame.blended, frame.index);
}

void VideoRecorder::frame(const Snapshot& snapshot) {
  if (failed() || snapshot.index < first_retrace_) return;
  if (converter_) return converter_->frame(snapshot);
  // Power-on has no snapshot (retrace 0 comes before any wait): the monitor shows
  // the blank text screen until the first retrace.
  if (next_pts_ == 0 && snapshot.index > first_retrace_) {
    static const Snapshot blank{};
    encode_picture(blank, 0);
  }
  encode_picture(snapshot, snapshot.index - first_retrace_);
}

AVFrame* VideoRecorder::free_picture() {
  AVFrame* picture = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !free_pictures_.empty() || failed_; });
    if (failed_) return nullptr;
    picture = free_pictures_.back();
    free_pictures_.pop_back();
  }
  // The encoder may still hold a reference to the picture: then it gets a copy.
  if (ffmpeg::av_frame_make_writable(picture) < 0) {
    fail("out of memory", AVERROR(ENOMEM));
    return nullptr;
  }
  return picture;
}

void VideoRecorder::post_picture(AVFrame* picture, std::int64_t pts) {
  picture->pts = pts;
  next_pts_ = pts + 1;
  post({picture, true});
}

void VideoRecorder::encode_picture(const Snapshot& snapshot, std::int64_t pts) {
  AVFrame* picture = free_picture();
  if (picture == nullptr) return;
  scaler_->scale(snapshot, picture->data, picture->linesize);
  burn_in(picture);
  post_picture(picture, pts);
}

void VideoRecorder::encode_picture(const std::vector<std::uint16_t>& rgb_8_8, std::int64_t pts) {
  AVFrame* picture = free_picture();
  if (picture == nullptr) return;
  scaler_->scale(rgb_8_8, picture->data, picture->linesize);
  burn_in(picture);
  post_picture(picture, pts);
}

void VideoRecorder::burn_in(AVFrame* picture) const {
  if (overlay_.rgba == nullptr) return;
  const int scale = std::max(1, picture->width / SHARP_DEFAULT_WIDTH);
  burn_overlay(overlay_, scale, 0, picture->height - overlay_.height * scale, picture->data, picture->linesize,
               picture->width, picture->height, scaler_->format() == SharpScaler::Format::yuv420);
}

void VideoRecorder::sound(const std::int16_t* stereo, std::size_t frames) {
  if (failed()) return;
  const std::size_t skip = std::min<std::size_t>(frames, static_cast<std::size_t>(sound_to_skip_));
  sound_to_skip_ -= static_cast<std::int64_t>(skip);
  pending_sound_.insert(pending_sound_.end(), stereo + 2 * skip, stereo + 2 * frames);
  // The encoder takes whole frames of its own size (1024 for AAC); the rest waits.
  const auto frame_size = static_cast<std::size_t>(audio_->frame_size);
  std::size_t done = 0;
  while (pending_sound_.size() - done >= 2 * frame_size && !failed()) {
    encode_sound_frame(pending_sound_.data() + done, audio_->frame_size);
    done += 2 * frame_size;
  }
  pending_sound_.erase(pending_sound_.begin(), pending_sound_.begin() + static_cast<std::ptrdiff_t>(done));
}

void VideoRecorder::encode_sound_frame(const std::int16_t* in, int frames) {
  AVFrame* frame = ffmpeg::av_frame_alloc();
  frame->format = audio_->sample_fmt;
  frame->sample_rate = SOUND_RATE;
  ffmpeg::av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout);
  frame->nb_samples = frames;
  if (ffmpeg::av_frame_get_buffer(frame, 0) < 0) {
    ffmpeg::av_frame_free(&frame);
    return fail("out of memory", AVERROR(ENOMEM));
  }
  if (audio_->sample_fmt == AV_SAMPLE_FMT_S16) {
    std::copy_n(in, 2 * frames, reinterpret_cast<std::int16_t*>(frame->data[0]));
  } else {
    auto* left = reinterpret_cast<float*>(frame->data[0]);
    auto* right = reinterpret_cast<float*>(frame->data[1]);
    for (int i = 0; i < frames; ++i) {
      left[i] = static_cast<float>(in[2 * i]) / 32768.0f;
      right[i] = static_cast<float>(in[2 * i + 1]) / 32768.0f;
    }
  }
  frame->pts = sound_pts_;
  sound_pts_ += frames;
  post({frame, false});
}

void VideoRecorder::post(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(job);
  }
  changed_.notify_all();
}

void VideoRecorder::encode_jobs() {
  for (;;) {
    Job job{};
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !jobs_.empty() || no_more_jobs_; });
      if (jobs_.empty()) return;
      job = jobs_.front();
      jobs_.pop_front();
    }
    if (!failed_) {
      if (job.video)
        send(video_, video_stream_, job.frame);
      else
        send(audio_, audio_stream_, job.frame);
    }
    if (job.frame == nullptr) continue;
    if (job.video) {
      std::lock_guard<std::mutex> lock(mutex_);
      free_pictures_.push_back(job.frame);
    } else {
      ffmpeg::av_frame_free(&job.frame);
    }
    changed_.notify_all();
  }
}

void VideoRecorder::send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  int result = ffmpeg::avcodec_send_frame(codec, frame);
  if (result < 0) return fail("the encoder stopped", result);
  for (;;) {
    result = ffmpeg::avcodec_receive_packet(codec, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result < 0) return fail("the encoder stopped", result);
    ffmpeg::av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    result = ffmpeg::av_interleaved_write_frame(format_, packet_);
    if (result < 0) return fail("", result);
  }
}

void VideoRecorder::fail(const std::string& what, int code) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_.empty()) return;
    const std::string reason = what.empty() ? av_message(code) : what + " (" + av_message(code) + ")";
    error_ = cannot_write(path_, with_logged_error(reason));
    failed_ = true;
  }
  changed_.notify_all();
}

void VideoRecorder::stop_encoding() {
  if (!encoder_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    no_more_jobs_ = true;
  }
  changed_.notify_all();
  encoder_.join();
}

bool VideoRecorder::finish(machine_ns end, std::string& error) {
  // The sound ends exactly at `end`: what the card played up to there, and silence
  // where it gave nothing (no card, or a stretch still inside the resampler).
  const machine_ns length = std::max<machine_ns>(0, end - first_frame_time());
  const auto total = static_cast<std::int64_t>(static_cast<wide_int>(length) * SOUND_RATE / NS_PER_SECOND);
  const std::int64_t have = sound_pts_ + static_cast<std::int64_t>(pending_sound_.size() / 2);
  if (have < total) {
    const std::vector<std::int16_t> silence(static_cast<std::size_t>(2 * (total - have + sound_to_skip_)), 0);
    sound(silence.data(), silence.size() / 2);
  }
  const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, total - sound_pts_));
  if (pending_sound_.size() / 2 > keep) pending_sound_.resize(2 * keep);
  for (std::size_t done = 0; done < pending_sound_.size() && !failed();) {
    const std::size_t n =
        std::min<std::size_t>((pending_sound_.size() - done) / 2, static_cast<std::size_t>(audio_->frame_size));
    encode_sound_frame(pending_sound_.data() + done, static_cast<int>(n));
    done += 2 * n;
  }
  pending_sound_.clear();
  if (converter_) converter_->finish(end);
  // A show ended before its first retrace still gets its one frame.
  if (next_pts_ == 0) {
    static const Snapshot blank{};
    encode_picture(blank, 0);
  }
  post({nullptr, true});
  post({nullptr, false});
  stop_encoding();
  if (!failed()) {
    const int trailer = ffmpeg::av_write_trailer(format_);
    if (trailer < 0) fail("", trailer);
  }
  if (file_open_) {
    const int closed = ffmpeg::avio_closep(&format_->pb);
    file_open_ = false;
    if (closed < 0) fail("", closed);
  }
  if (!failed() && !place_output(output_, error_)) failed_ = true;
  if (failed()) {
    error = this->error();
    return false;
  }
  finished_ = true;
  return true;
}

}  // namespace pc
