// FFmpeg's libraries, opened when the first recording starts rather than when the
// program does. They bring about a hundred shared libraries with them (every codec's),
// which would cost every start of the program about 45 ms and 15 MB for the one
// feature that needs them. The calls the recorder makes are pointers here, with
// FFmpeg's own names and types; they are null until `load` succeeds.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <string>

// clang-format off
#define QUIB_FFMPEG_CALLS(X)                                                                         \
  X(av_channel_layout_copy) X(av_dict_free) X(av_dict_set) X(av_frame_alloc) X(av_frame_free)        \
  X(av_frame_get_buffer) X(av_frame_make_writable) X(av_guess_format) X(av_interleaved_write_frame)  \
  X(av_log_set_callback) X(av_log_set_level) X(av_opt_set) X(av_packet_alloc) X(av_packet_free)      \
  X(av_packet_rescale_ts) X(av_reduce) X(av_strerror) X(av_write_trailer) X(avcodec_alloc_context3)  \
  X(avcodec_find_encoder) X(avcodec_find_encoder_by_name) X(avcodec_free_context) X(avcodec_open2)   \
  X(avcodec_parameters_from_context) X(avcodec_receive_packet) X(avcodec_send_frame)                 \
  X(avformat_alloc_output_context2) X(avformat_free_context) X(avformat_new_stream)                  \
  X(avformat_write_header) X(avio_closep) X(avio_open)
// clang-format on

namespace pc::ffmpeg {

#define QUIB_FFMPEG_POINTER(name) inline decltype(&::name) name = nullptr;
QUIB_FFMPEG_CALLS(QUIB_FFMPEG_POINTER)
#undef QUIB_FFMPEG_POINTER

// Opens the libraries this program was built against (by their major versions) and
// fills in the calls, once; later calls only report. False with a one-line `error`
// when a library or a call is missing.
bool load(std::string& error);
// True once `load` has succeeded.
bool loaded();

}  // namespace pc::ffmpeg
