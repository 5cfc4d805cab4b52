/*
 * Decodes a media file in one pass into per-picture hashes, optional RGB pixels and a single run
 * of 16-bit samples. The header fields are filled in first, from the container's streams, then
 * each packet goes to the decoder whose stream index it carries. Whatever a decoder has ready is
 * drained after each packet, and once more at the end when both decoders are flushed. Pictures and
 * sound therefore each keep their decoders' output order, but nothing records how the two line up
 * in time.
 */
#include "tests/support/media_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

#include "hosts/fnv1a.h"

namespace quib::testing {

namespace {

// Owns its codec context. Without a matching stream, stream stays negative and codec null, so no
// packet is routed here and the final flush skips it.
struct Decoder {
  AVCodecContext* codec = nullptr;
  int stream = -1;
  ~Decoder() { avcodec_free_context(&codec); }
  bool open(AVFormatContext* format, AVMediaType type) {
    stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (stream < 0) return false;
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, par);
    codec->thread_count = 1;
    return avcodec_open2(codec, decoder, nullptr) == 0;
  }
};

// Rows are packed at width * 3 bytes with no padding, so the hash depends on the pixels and not on
// the decoder's line size: 320 by 200 gives 192000 bytes.
void take_picture(const AVFrame* frame, DecodedMedia& media, bool keep) {
  SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height) * 3);
  std::uint8_t* planes[1] = {rgb.data()};
  const int strides[1] = {frame->width * 3};
  sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(sws);
  media.frame_hashes.push_back(fnv1a(rgb.data(), rgb.size()));
  // Hashed before this move, which gives the buffer away.
  if (keep) media.frames_rgb.push_back(std::move(rgb));
}

void take_sound(const AVFrame* frame, DecodedMedia& media) {
  const int channels = frame->ch_layout.nb_channels;
  for (int i = 0; i < frame->nb_samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      std::int32_t v = 0;
      switch (frame->format) {
        case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const std::int16_t*>(frame->data[0])[i * channels + c]; break;
        case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<const std::int16_t*>(frame->data[c])[i]; break;
        // Float samples are scaled by 32768: 0.5 becomes 16384, while 1.0 becomes 32768 and is
        // clamped to 32767 below.
        case AV_SAMPLE_FMT_FLTP:
          v = static_cast<std::int32_t>(std::lround(reinterpret_cast<const float*>(frame->data[c])[i] * 32768.0f));
          break;
        default: break;
      }
      media.sound.push_back(static_cast<std::int16_t>(std::clamp(v, -32768, 32767)));
    }
  }
}

// One packet may yield no picture or several, so this receives until the decoder has no more to
// give.
void drain(Decoder& d, AVFrame* frame, DecodedMedia& media, bool keep) {
  while (avcodec_receive_frame(d.codec, frame) == 0) {
    if (d.codec->codec_type == AVMEDIA_TYPE_VIDEO)
      take_picture(frame, media, keep);
    else
      take_sound(frame, media);
    av_frame_unref(frame);
  }
}

}  // namespace

DecodedMedia decode_media(const std::string& path, bool keep_frames) {
  DecodedMedia media;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return media;
  avformat_find_stream_info(format, nullptr);
  Decoder video, audio;
  if (video.open(format, AVMEDIA_TYPE_VIDEO)) {
    const AVStream* st = format->streams[video.stream];
    media.video_codec = avcodec_get_name(st->codecpar->codec_id);
    media.width = st->codecpar->width;
    media.height = st->codecpar->height;
    // The container's pixel aspect wins over the codec's; if neither is set, pixels count as
    // square. For example, 320 by 200 with 5:6 pixels gives 1600:1200, reduced to 4:3.
    AVRational sar = st->sample_aspect_ratio.num != 0 ? st->sample_aspect_ratio : st->codecpar->sample_aspect_ratio;
    if (sar.num == 0) sar = AVRational{1, 1};
    av_reduce(&media.aspect_num, &media.aspect_den, static_cast<std::int64_t>(media.width) * sar.num,
              static_cast<std::int64_t>(media.height) * sar.den, 1 << 30);
    media.rate_num = st->r_frame_rate.num;
    media.rate_den = st->r_frame_rate.den;
    if (st->duration != AV_NOPTS_VALUE) media.video_seconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
  }
  if (audio.open(format, AVMEDIA_TYPE_AUDIO)) {
    const AVStream* st = format->streams[audio.stream];
    media.audio_codec = avcodec_get_name(st->codecpar->codec_id);
    media.sample_rate = st->codecpar->sample_rate;
    media.channels = st->codecpar->ch_layout.nb_channels;
    if (st->duration != AV_NOPTS_VALUE) media.audio_seconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(format, packet) == 0) {
    Decoder* d = packet->stream_index == video.stream   ? &video
                 : packet->stream_index == audio.stream ? &audio
                                                        : nullptr;
    if (d != nullptr && d->codec != nullptr && avcodec_send_packet(d->codec, packet) == 0)
      drain(*d, frame, media, keep_frames);
    av_packet_unref(packet);
  }
  for (Decoder* d : {&video, &audio}) {
    if (d->codec == nullptr) continue;
    // A null packet starts the flush, releasing pictures held back for reordering; without it the
    // last ones would be lost.
    avcodec_send_packet(d->codec, nullptr);
    drain(*d, frame, media, keep_frames);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  // Means that the file was opened and read through, even if it held no picture or sound stream.
  media.ok = true;
  return media;
}

}  // namespace quib::testing
