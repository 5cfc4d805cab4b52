/*
 * Writes 16-bit stereo samples as a WAV file: a 44-byte header, then the data. Sizes are worked
 * out from the sample count before the first write, so the header needs no patching. Numbers go
 * out byte by byte, lowest first, whatever the host's byte order.
 */
#include "tools/modrender/wav_file.h"

#include <fstream>
#include <stdexcept>

namespace modrender {

namespace {

void put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

void put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

}  // namespace

// stereo holds left and right samples in turn.
void write_wav(const std::string& path, int rate, const std::vector<std::int16_t>& stereo) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto data_bytes = static_cast<std::uint32_t>(stereo.size() * 2);
    out.write("RIFF", 4);
    // The size leaves out the first 8 bytes: 4 + 24 + 8 = 36 bytes of header remain.
    put32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 2);  // stereo
    put32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second, at 4 bytes a frame: 48000 gives 192000.
    put32(out, static_cast<std::uint32_t>(rate) * 4);
    put16(out, 4);
    put16(out, 16);
    out.write("data", 4);
    put32(out, data_bytes);
    for (const std::int16_t s : stereo) {
        put16(out, static_cast<std::uint16_t>(s));
    }
    // Stream errors stick, so one test covers the opening and the writes above.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace modrender
