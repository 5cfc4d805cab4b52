/*
 * Copies the program's global variables into one flat block of bytes and back. The block holds the
 * magic, the scene number, the plain regions, the mesh offsets and the music data, in that order.
 * Saving and restoring walk the same region list, so its order is the layout. A restore checks
 * everything it can refuse before it changes a variable. The resume hook at the end is separate:
 * set once, taken once.
 */
#include "program/show_state.h"

#include <cstring>
#include <iterator>
#include <type_traits>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/tables.h"
#include "music/music.h"
#include "music/music_data.h"
#include "program/state_regions.h"
#include "render3d/meshes.h"
#include "render3d/object_renderer.h"
#include "render3d/polygon_fill.h"

namespace quib {

namespace {

static_assert(std::is_trivially_copyable_v<MainData> && std::is_trivially_copyable_v<MusicData> &&
              std::is_trivially_copyable_v<DrawnPolygon> && std::is_trivially_copyable_v<SideRow>);

// "qstate" and the layout's version: a change to what is saved changes the version.
constexpr char MAGIC[8] = {'q', 's', 't', 'a', 't', 'e', '0', '1'};

// The variables saved as they are, in this order.
std::vector<StateRegion> plain_regions() {
  // Swapping two regions leaves the total size unchanged, so only a new version in MAGIC makes a
  // restore refuse the older layout.
  auto regions = effects_2d_state_regions();
  const StateRegion more[] = {
      state_region("main_data", main_data),
      state_region("back_buffer", back_buffer),
      state_region("work_buffer", work_buffer),
      state_region("picture", picture),
      state_region("texture", texture),
      state_region("sine_table", sine_table),
      state_region("wave_table", wave_table),
      state_region("reciprocal_table", reciprocal_table),
      state_region("times_six_table", times_six_table),
      state_region("mesh_data", mesh_data),
      state_region("working_mesh", working_mesh),
      state_region("face_normals", face_normals),
      state_region("screen_points", screen_points),
      state_region("normal_coords", normal_coords),
      state_region("depth_key", depth_key),
      state_region("face_order", face_order),
      state_region("drawn_polygons", drawn_polygons),
      state_region("side_tables", side_tables),
      state_region("sync_byte", sync_byte),
      state_region("song_row", song_row),
      state_region("song_order", song_order),
      state_region("frame_ticks", frame_ticks),
      state_region("module_image", module_image),
  };
  regions.insert(regions.end(), std::begin(more), std::end(more));
  return regions;
}

// The mesh pointers always point into the working mesh: kept as offsets.
struct MeshOffsets {
  std::int64_t vertices, faces, normals;
};

// Addresses may differ in the run that restores, while distances from working_mesh stay true.
MeshOffsets mesh_offsets() {
  return {mesh_pointers.vertices - working_mesh, mesh_pointers.faces - working_mesh,
          mesh_pointers.normals - working_mesh};
}

// Both limits pass, 0 and the full size; a negative offset does not.
bool inside_working_mesh(std::int64_t offset) {
  return offset >= 0 && offset <= static_cast<std::int64_t>(sizeof working_mesh);
}

// The whole state's size in bytes.
std::size_t state_size(const std::vector<StateRegion>& regions) {
  // Must match what save_program_state writes: 8 bytes of magic, 4 of scene and 24 of offsets make
  // 36, plus the music data and the regions.
  std::size_t size = sizeof MAGIC + sizeof(std::int32_t) + sizeof(MeshOffsets) + sizeof music_data;
  for (const StateRegion& r : regions) size += r.size;
  return size;
}

// Checks no bounds: the buffer must already have its full size. Returns the place for the next
// item.
std::uint8_t* put(std::uint8_t* at, const void* data, std::size_t size) {
  std::memcpy(at, data, size);
  return at + size;
}

std::function<int()> resume_hook;

}  // namespace

std::vector<std::uint8_t> save_program_state(int scene) {
  const auto regions = plain_regions();
  std::vector<std::uint8_t> out(state_size(regions));
  std::uint8_t* at = put(out.data(), MAGIC, sizeof MAGIC);
  const auto scene32 = static_cast<std::int32_t>(scene);
  at = put(at, &scene32, sizeof scene32);
  for (const StateRegion& r : regions) at = put(at, r.data, r.size);
  const MeshOffsets offsets = mesh_offsets();
  at = put(at, &offsets, sizeof offsets);
  // The player's variables, but for its pointers (into its DOS blocks, and the
  // timer vector it found), which stay the resumed run's own.
  put(at, &music_data, sizeof music_data);
  return out;
}

int restore_program_state(const std::vector<std::uint8_t>& bytes, std::string& error) {
  const auto regions = plain_regions();
  const std::size_t expected = state_size(regions);
  // The size is compared first, so memcmp never reads past a short input, and every later copy
  // stays in range.
  if (bytes.size() != expected || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
    error = "the program's part of the snapshot is not this program's";
    return 0;
  }
  const std::uint8_t* at = bytes.data() + sizeof MAGIC;
  std::int32_t scene = 0;
  std::memcpy(&scene, at, sizeof scene);
  MeshOffsets offsets{};
  // The offsets lie behind the regions, so they are found by counting back from the end. That lets
  // them be checked while the program's variables are still untouched.
  std::memcpy(&offsets, bytes.data() + expected - sizeof music_data - sizeof offsets, sizeof offsets);
  // Scene 0 must be refused, because a return of 0 means failure.
  if (scene < 1 || scene > 5 || !inside_working_mesh(offsets.vertices) || !inside_working_mesh(offsets.faces) ||
      !inside_working_mesh(offsets.normals)) {
    error = "the program's part of the snapshot is damaged";
    return 0;
  }
  at += sizeof scene;
  // From here on the variables are overwritten and no step can fail.
  for (const StateRegion& r : regions) {
    std::memcpy(r.data, at, r.size);
    at += r.size;
  }
  at += sizeof offsets;
  mesh_pointers = {working_mesh + offsets.vertices, working_mesh + offsets.faces, working_mesh + offsets.normals};
  MusicData music;
  // Goes through a local copy so that this run's three pointers can still be read from music_data
  // before it is replaced.
  std::memcpy(static_cast<void*>(&music), at, sizeof music);
  music.pattern_block = music_data.pattern_block;
  music.staging_buffer = music_data.staging_buffer;
  music.saved_timer_vector = music_data.saved_timer_vector;
  music_data = music;
  return scene;
}

void clear_program_state() {
  for (const StateRegion& r : plain_regions()) std::memset(r.data, 0, r.size);
  // Zero bytes would not do for these pointers: mesh_offsets needs them inside working_mesh.
  mesh_pointers = {working_mesh + 4, working_mesh + 4, working_mesh + 4};
  // Unlike a restore, this wipes the player's pointers too, so it must not run while they are
  // still needed.
  std::memset(static_cast<void*>(&music_data), 0, sizeof music_data);
}

void set_resume_hook(std::function<int()> resume) { resume_hook = std::move(resume); }

int take_resume() {
  if (!resume_hook) return 0;
  // The hook is emptied before it is called, so it runs once even if it throws, and it may set a
  // new hook itself. The explicit nullptr is needed because a moved-from std::function is not
  // guaranteed to be empty.
  const auto hook = std::move(resume_hook);
  resume_hook = nullptr;
  return hook();
}

}  // namespace quib
