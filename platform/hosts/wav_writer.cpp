/*
 * Builds the header and the little-endian samples in memory, writes both to a temporary file, and
 * renames it over the target only once everything is written and closed.
 */
#include "platform/hosts/wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

namespace {
// Appends the low 16 bits, low byte first; higher bits are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put_tag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

bool write_wav(const std::string& path, const std::vector<std::int16_t>& stereo, int rate, std::string& error) {
  const auto data_bytes = static_cast<std::uint32_t>(stereo.size() * 2);
  std::vector<std::uint8_t> header;
  put_tag(header, "RIFF");
  // The size counts what follows its own field: the 44-byte header less 8, plus the data. 100
  // stereo frames are 200 samples, or 400 data bytes, giving 436 here.
  put32(header, 36 + data_bytes);
  put_tag(header, "WAVE");
  put_tag(header, "fmt ");
  put32(header, 16);
  put16(header, 1);  // PCM
  put16(header, 2);  // stereo
  put32(header, static_cast<std::uint32_t>(rate));
  // Bytes per second: 4 per frame, so 48,000 Hz gives 192,000.
  put32(header, static_cast<std::uint32_t>(rate) * 4);
  put16(header, 4);
  put16(header, 16);
  put_tag(header, "data");
  put32(header, data_bytes);

  const std::string temporary = path + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::uint8_t> body(data_bytes);
  for (std::size_t i = 0; i < stereo.size(); ++i) {  // little-endian, whatever the host
    const auto v = static_cast<std::uint16_t>(stereo[i]);
    body[2 * i] = static_cast<std::uint8_t>(v);
    body[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
            std::fwrite(body.data(), 1, body.size(), f) == body.size();
  // Kept now because fclose may change errno.
  const int saved = errno;
  // fclose stands first so that the file is closed even after a failed write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(ok ? errno : saved);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pc
