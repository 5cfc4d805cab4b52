#include "app/snapshot_file.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/fnv1a.h"

namespace quib::app {

namespace {

constexpr char MAGIC[8] = {'Q', 'U', 'I', 'B', 'S', 'N', 'A', 'P'};
constexpr std::uint32_t FORMAT = 1;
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
  std::uint64_t checksum;  // FNV-1a of the header (this field as 0) and both parts unpacked
};

std::uint64_t checksum_of(Header header, const std::vector<std::uint8_t>& parts) {
  header.checksum = 0;
  return fnv1a(parts.data(), parts.size(), fnv1a(&header, sizeof header));
}

}  // namespace

std::uint64_t build_id() {
  static const std::uint64_t id = [] {
    std::ifstream exe("/proc/self/exe", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(exe)), std::istreambuf_iterator<char>());
    return fnv1a(bytes.data(), bytes.size());
  }();
  return id;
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
  h.checksum = checksum_of(h, parts);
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
  std::vector<std::uint8_t> parts(h.program_bytes + h.machine_bytes);
  uLongf unpacked = static_cast<uLongf>(parts.size());
  if (uncompress(parts.data(), &unpacked, bytes.data() + sizeof h, static_cast<uLong>(h.packed_bytes)) != Z_OK ||
      unpacked != parts.size() || checksum_of(h, parts) != h.checksum) {
    error = "a damaged snapshot (its checksum does not match)";
    return std::nullopt;
  }
  ShowSnapshot s;
  s.time = h.time;
  s.scene = h.scene;
  s.song_order = static_cast<std::uint16_t>(h.song_order);
  s.card = h.card != 0;
  const auto split = parts.begin() + static_cast<std::ptrdiff_t>(h.program_bytes);
  s.program.assign(parts.begin(), split);
  s.machine.assign(split, parts.end());
  return s;
}

}  // namespace quib::app
