// Reads a recording (or a PNG) back through FFmpeg's demuxers and decoders: what a
// player would see and hear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quib::testing {

struct DecodedMedia {
  bool ok = false;
  std::string video_codec, audio_codec;
  int width = 0, height = 0;
  int aspect_num = 0, aspect_den = 0;  // display aspect ratio, reduced
  int rate_num = 0, rate_den = 0;      // the video stream's frame rate
  int sample_rate = 0, channels = 0;
  double video_seconds = -1, audio_seconds = -1;      // as the container states them, if it does
  std::vector<std::uint64_t> frame_hashes;            // FNV-1a of each decoded picture's RGB24
  std::vector<std::vector<std::uint8_t>> frames_rgb;  // kept only when asked for
  std::vector<std::int16_t> sound;                    // interleaved, converted to 16 bits
};

DecodedMedia decode_media(const std::string& path, bool keep_frames = false);

}  // namespace quib::testing
