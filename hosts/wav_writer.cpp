#include "hosts/wav_writer.h"

#include <algorithm>
#include <vector>

namespace pc {

namespace {

// The sizes a stream of unknown length gives (what players take as "to the end").
constexpr std::uint32_t UNKNOWN_LENGTH = 0xFFFFFFFF;
constexpr std::uint32_t HEADER_BYTES = 44;

void put16(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out + 2, v >> 16);
}
void put_tag(std::uint8_t* out, const char* tag) { std::copy(tag, tag + 4, out); }

}  // namespace

bool WavWriter::open(const std::string& name, int rate, std::string& error) {
  if (!file_.open(name, error)) return false;
  data_bytes_ = 0;
  std::uint8_t header[HEADER_BYTES];
  put_tag(header, "RIFF");
  put32(header + 4, UNKNOWN_LENGTH);
  put_tag(header + 8, "WAVE");
  put_tag(header + 12, "fmt ");
  put32(header + 16, 16);
  put16(header + 20, 1);  // PCM
  put16(header + 22, 2);  // stereo
  put32(header + 24, static_cast<std::uint32_t>(rate));
  put32(header + 28, static_cast<std::uint32_t>(rate) * 4);
  put16(header + 32, 4);
  put16(header + 34, 16);
  put_tag(header + 36, "data");
  put32(header + 40, UNKNOWN_LENGTH);
  file_.write(header, sizeof header);
  return true;
}

void WavWriter::append(const std::int16_t* stereo, std::size_t frames) {
  if (frames == 0 || !file_.is_open()) return;
  static thread_local std::vector<std::uint8_t> bytes;
  bytes.resize(frames * 4);
  for (std::size_t i = 0; i < frames * 2; ++i) {  // little-endian, whatever the host
    const auto v = static_cast<std::uint16_t>(stereo[i]);
    put16(bytes.data() + 2 * i, v);
  }
  file_.write(bytes.data(), bytes.size());
  data_bytes_ += bytes.size();
}

bool WavWriter::finish(std::string& error) {
  // A seekable output gets the true lengths (a file of more than 4 GiB could not
  // hold them, and keeps the unknown ones).
  std::FILE* f = file_.stream();
  if (f != nullptr && data_bytes_ <= UNKNOWN_LENGTH - 36 && std::fseek(f, 4, SEEK_SET) == 0) {
    std::uint8_t size[4];
    put32(size, static_cast<std::uint32_t>(36 + data_bytes_));
    file_.write(size, 4);
    if (std::fseek(f, 40, SEEK_SET) == 0) {
      put32(size, static_cast<std::uint32_t>(data_bytes_));
      file_.write(size, 4);
    }
  }
  return file_.commit(error);
}

}  // namespace pc
