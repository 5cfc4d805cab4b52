#include "app/snapshot_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "hosts/fnv1a.h"

namespace quib::app {

namespace {

constexpr char MAGIC[8] = {'Q', 'U', 'I', 'B', 'S', 'N', 'A', 'P'};
constexpr std::uint32_t FORMAT = 2;
// A whole state is a few megabytes: anything claiming far more is not one.
constexpr std::uint64_t LARGEST_PART = 64u << 20;

struct Header {
  char magic[8];
  std::uint32_t format;
  std::uint32_t card;
  std::uint64_t build;
  std::int64_t time;
  std::int32_t scene;
  std::uint32_t song_order;
  std::uint64_t program_bytes;
  std::uint64_t machine_bytes;
  std::uint64_t packed_bytes;
  // FNV-1a of the header (this field as 0) and the packed parts. Only the packed
  // bytes: a seek reads a snapshot while the viewer waits, and zlib's own check
  // covers the unpacked ones.
  std::uint64_t checksum;
};

std::uint64_t checksum_of(Header header, const std::uint8_t* packed) {
  header.checksum = 0;
  return fnv1a(packed, header.packed_bytes, fnv1a(&header, sizeof header));
}

// Inflates `packed` straight into `parts`, one after the other, each exactly filled.
bool unpack(const std::uint8_t* packed, std::uint64_t size, std::initializer_list<std::vector<std::uint8_t>*> parts) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(packed);
  stream.avail_in = static_cast<uInt>(size);
  int result = Z_OK;
  for (std::vector<std::uint8_t>* part : parts) {
    stream.next_out = part->data();
    stream.avail_out = static_cast<uInt>(part->size());
    while (stream.avail_out > 0 && result == Z_OK) result = inflate(&stream, Z_NO_FLUSH);
    if (stream.avail_out > 0) break;
  }
  // The whole stream, to its end and its check of the unpacked bytes, and no more.
  if (result == Z_OK) {
    Bytef extra;
    stream.next_out = &extra;
    stream.avail_out = 1;
    result = inflate(&stream, Z_FINISH);
    if (stream.avail_out == 0) result = Z_DATA_ERROR;
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END && stream.avail_in == 0;
}

}  // namespace

std::uint64_t build_id() {
  static const std::uint64_t id = [] {
    const std::vector<std::uint8_t> bytes = read_whole_file("/proc/self/exe");
    return fnv1a(bytes.data(), bytes.size());
  }();
  return id;
}

std::vector<std::uint8_t> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return {};
  return bytes;
}

std::vector<std::uint8_t> encode_snapshot(const ShowSnapshot& s) {
  std::vector<std::uint8_t> parts(s.program);
  parts.insert(parts.end(), s.machine.begin(), s.machine.end());
  uLongf packed_size = compressBound(static_cast<uLong>(parts.size()));
  std::vector<std::uint8_t> out(sizeof(Header) + packed_size);
  // The fastest level: most of a state is sample memory and empty DOS memory.
  compress2(out.data() + sizeof(Header), &packed_size, parts.data(), static_cast<uLong>(parts.size()), 1);
  out.resize(sizeof(Header) + packed_size);
  Header h{};
  std::memcpy(h.magic, MAGIC, sizeof MAGIC);
  h.format = FORMAT;
  h.card = s.card ? 1 : 0;
  h.build = build_id();
  h.time = s.time;
  h.scene = s.scene;
  h.song_order = s.song_order;
  h.program_bytes = s.program.size();
  h.machine_bytes = s.machine.size();
  h.packed_bytes = packed_size;
  h.checksum = checksum_of(h, out.data() + sizeof h);
  std::memcpy(out.data(), &h, sizeof h);
  return out;
}

std::optional<ShowSnapshot> decode_snapshot(const std::vector<std::uint8_t>& bytes, std::string& error) {
  Header h{};
  if (bytes.size() < sizeof h || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
    error = "not a quib snapshot";
    return std::nullopt;
  }
  std::memcpy(&h, bytes.data(), sizeof h);
  if (h.format != FORMAT || h.build != build_id()) {
    error = "a snapshot of another build of quib";
    return std::nullopt;
  }
  if (h.program_bytes > LARGEST_PART || h.machine_bytes > LARGEST_PART || h.packed_bytes != bytes.size() - sizeof h) {
    error = "a damaged snapshot (its sizes do not add up)";
    return std::nullopt;
  }
  ShowSnapshot s;
  s.program.resize(h.program_bytes);
  s.machine.resize(h.machine_bytes);
  if (checksum_of(h, bytes.data() + sizeof h) != h.checksum ||
      !unpack(bytes.data() + sizeof h, h.packed_bytes, {&s.program, &s.machine})) {
    error = "a damaged snapshot (its checksum does not match)";
    return std::nullopt;
  }
  s.time = h.time;
  s.scene = h.scene;
  s.song_order = static_cast<std::uint16_t>(h.song_order);
  s.card = h.card != 0;
  return s;
}

}  // namespace quib::app
