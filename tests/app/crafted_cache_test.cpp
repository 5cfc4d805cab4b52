// A snapshot file in the cache that is whole by its checksum but holds a state
// that does not fit (made by hand, or by a fault the checksum cannot see): the run
// that would begin from it says so on one line, removes it, and begins from the
// next older one, exactly as from power-on.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "hosts/fnv1a.h"
#include "program/show_state.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

namespace fs = std::filesystem;

// The file's header, as quib writes it (app/snapshot_file.cpp).
struct Header {
  char magic[8];
  std::uint32_t format, card;
  std::uint64_t build;
  std::int64_t time;
  std::int32_t scene;
  std::uint32_t song_order;
  std::uint64_t program_bytes, machine_bytes, packed_bytes, checksum;
};

std::vector<std::uint8_t> bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Rewrites the snapshot file with its saved scene number set to `scene`, packed
// and summed again so that only the restore can tell.
void set_saved_scene(const fs::path& file, std::int32_t scene) {
  std::vector<std::uint8_t> bytes = bytes_of(file);
  Header h{};
  ASSERT_GE(bytes.size(), sizeof h);
  std::memcpy(&h, bytes.data(), sizeof h);
  std::vector<std::uint8_t> parts(h.program_bytes + h.machine_bytes);
  uLongf size = static_cast<uLongf>(parts.size());
  ASSERT_EQ(uncompress(parts.data(), &size, bytes.data() + sizeof h, static_cast<uLong>(h.packed_bytes)), Z_OK);
  std::memcpy(parts.data() + PROGRAM_STATE_SCENE_AT, &scene, sizeof scene);
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(parts.size())));
  uLongf packed_size = static_cast<uLongf>(packed.size());
  ASSERT_EQ(compress2(packed.data(), &packed_size, parts.data(), static_cast<uLong>(parts.size()), 1), Z_OK);
  h.packed_bytes = packed_size;
  h.checksum = 0;
  h.checksum = fnv1a(packed.data(), packed_size, fnv1a(&h, sizeof h));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed_size));
}

std::map<std::string, std::vector<std::uint8_t>> frames_in(const fs::path& dir) {
  std::map<std::string, std::vector<std::uint8_t>> frames;
  for (const auto& entry : fs::directory_iterator(dir))
    frames[entry.path().filename().string()] = bytes_of(entry.path());
  return frames;
}

TEST(CraftedCache, ASnapshotThatDoesNotRestoreIsRemovedOnOneLineAndAnOlderOneUsed) {
  ScratchFolder cache("crafted-cache");
  ScratchFolder dir("crafted-cache-out");
  const std::string env = "env XDG_CACHE_HOME=" + cache.path().string() + " timeout 60 " + quib();
  ASSERT_EQ(run_command(env + " --headless --esc-at 30000 2>&1").exit_code, 0);
  // The newest snapshot before 25 s, which the join below would begin from.
  fs::path newest;
  long long newest_time = -1;
  for (const auto& entry : fs::recursive_directory_iterator(cache.path())) {
    if (entry.path().extension() != ".snap" || entry.path().parent_path().string().ends_with("-no-card")) continue;
    const long long time = std::stoll(entry.path().stem().string());
    if (time < 25'000'000'000 && time > newest_time) {
      newest_time = time;
      newest = entry.path();
    }
  }
  ASSERT_FALSE(newest.empty());
  set_saved_scene(newest, 9);

  const std::string join = " --headless --start-at 25s --esc-at 25500 --frames ";
  const auto r = run_command(env + join + dir / "cached" + " 2>&1 >/dev/null");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out,
            "quib: removed " + newest.string() +
                " from the snapshot cache: the program's part of the snapshot has a scene that does not exist\n");
  ASSERT_EQ(run_command(env + " --no-cache" + join + dir / "power-on").exit_code, 0);
  EXPECT_TRUE(frames_in(dir.path() / "cached") == frames_in(dir.path() / "power-on"));
  // The run passed that moment again and kept it anew: the next join begins there.
  fs::remove_all(dir.path() / "cached");
  const auto again = run_command(env + join + dir / "cached" + " 2>&1 >/dev/null");
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_TRUE(frames_in(dir.path() / "cached") == frames_in(dir.path() / "power-on"));
}

}  // namespace
}  // namespace quib::testing
