#include "program/show_state.h"

#include <algorithm>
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
#include "scenes/scene5.h"

namespace quib {

namespace {

static_assert(std::is_trivially_copyable_v<MainData> && std::is_trivially_copyable_v<MusicData> &&
              std::is_trivially_copyable_v<DrawnPolygon> && std::is_trivially_copyable_v<SideRow>);

// "qstate" and the layout's version: a change to what is saved changes the version.
constexpr char MAGIC[8] = {'q', 's', 't', 'a', 't', 'e', '0', '1'};
static_assert(sizeof MAGIC == PROGRAM_STATE_SCENE_AT);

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

// The whole state's size in bytes.
std::size_t state_size(const std::vector<StateRegion>& regions) {
  // Must match what save_program_state writes: 8 bytes of magic, 4 of scene and 24 of offsets make
  // 36, plus the music data and the regions.
  std::size_t size = sizeof MAGIC + sizeof(std::int32_t) + sizeof(MeshOffsets) + sizeof music_data;
  for (const StateRegion& r : regions) size += r.size;
  return size;
}

// A saved state, read where it lies: each region's bytes, the scene, the mesh
// offsets and the player's variables (copies of the last two, which are read as values).
struct SavedState {
  std::int32_t scene = 0;
  std::vector<const std::uint8_t*> region_bytes;  // in the order of plain_regions()
  MeshOffsets offsets{};
  MusicData music;
};

SavedState locate(const std::vector<std::uint8_t>& bytes, const std::vector<StateRegion>& regions) {
  SavedState saved;
  const std::uint8_t* at = bytes.data() + sizeof MAGIC;
  std::memcpy(&saved.scene, at, sizeof saved.scene);
  at += sizeof saved.scene;
  for (const StateRegion& r : regions) {
    saved.region_bytes.push_back(at);
    at += r.size;
  }
  std::memcpy(&saved.offsets, at, sizeof saved.offsets);
  at += sizeof saved.offsets;
  std::memcpy(static_cast<void*>(&saved.music), at, sizeof saved.music);
  return saved;
}

// The saved bytes of the region that holds `variable`.
template <typename T>
const std::uint8_t* saved_bytes_of(const T& variable, const SavedState& saved,
                                   const std::vector<StateRegion>& regions) {
  for (std::size_t i = 0; i < regions.size(); ++i)
    if (regions[i].data == static_cast<const void*>(&variable)) return saved.region_bytes[i];
  return nullptr;
}

// ---- What a state must hold to be played on from --------------------------------
//
// The counts, indexes, offsets and divisors the show takes from its variables with
// no guard of its own are checked here, against the table or buffer they reach
// into; the tables and records that start-up builds and nothing changes after must
// be this run's own. (What a frame writes before it reads it, such as the drawn
// polygons and the depth keys, needs no check.) Each check returns what is wrong,
// or nullptr.

// The mesh in use: a record within the working mesh, the pointers at its vertices,
// faces and normals in its own layout (triangles or, for the landscape, quads),
// and every corner one of its vertices.
const char* mesh_problem(const std::uint8_t* mesh, const MeshOffsets& offsets, int scene) {
  const std::int64_t vertices = record_vertex_count(mesh), faces = record_face_count(mesh);
  if (vertices > MAX_MESH_VERTICES || faces > MAX_FACES) return "a mesh larger than the renderers hold";
  const std::int64_t faces_at = 4 + 6 * vertices;
  const bool triangles = offsets.normals == faces_at + 6 * faces;
  const bool quads = offsets.normals == faces_at + 8 * faces;
  // From scene 4 on the landscape draws: four corners a face.
  if (offsets.vertices != 4 || offsets.faces != faces_at || !(quads || (triangles && scene <= 3)))
    return "mesh pointers that are not the mesh's layout";
  if (offsets.normals + 6 * vertices > static_cast<std::int64_t>(sizeof working_mesh))
    return "a mesh beyond the working mesh";
  const std::int64_t corners = (quads ? 4 : 3) * faces;
  for (std::int64_t k = 0; k < corners; ++k) {
    const auto corner = static_cast<std::uint16_t>(load_word(mesh + faces_at + 2 * k));
    if (corner % 6 != 0 || corner >= 6 * vertices) return "a face corner that is not a vertex of the mesh";
  }
  return nullptr;
}

// The player's state: the song as this run's loader read it, a row of the
// patterns, and each channel's sample, note, volume and effect within their tables.
const char* channel_problem(const ChannelRecord& ch) {
  const auto period_entry = [](std::uint16_t period) { return period < PITCH_ENTRIES; };
  if (ch.finetune > 15 || ch.sample_number > SAMPLE_COUNT || ch.previous_sample_number > SAMPLE_COUNT)
    return "a channel with a sample or finetune that does not exist";
  if (ch.volume > 63 || ch.sent_volume > 63) return "a channel volume out of range";
  if (!period_entry(ch.period) || !period_entry(ch.portamento_target) ||
      !std::all_of(std::begin(ch.arpeggio_periods), std::end(ch.arpeggio_periods), period_entry))
    return "a channel period out of range";
  if (ch.effect_number > 15 || ch.arpeggio_step > 2 || ch.trigger_state > TRIGGER_NOTE ||
      (ch.voice_mode != VOICE_ONCE && ch.voice_mode != VOICE_LOOP))
    return "a channel effect state out of range";
  return nullptr;
}

const char* music_problem(const MusicData& saved, std::uint16_t saved_song_row) {
  const MusicData& loaded = music_data;
  const bool same_song =
      saved.channel_count == loaded.channel_count && saved.song_length == loaded.song_length &&
      saved.restart_position == loaded.restart_position &&
      std::equal(std::begin(saved.order_table), std::end(saved.order_table), std::begin(loaded.order_table)) &&
      std::memcmp(saved.sample_info, loaded.sample_info, sizeof saved.sample_info) == 0 &&
      std::equal(std::begin(saved.pitch_table), std::end(saved.pitch_table), std::begin(loaded.pitch_table));
  if (!same_song || saved.channel_count > MAX_CHANNELS) return "a song other than the one this run loaded";
  if (saved.volume_scale > 64 || saved.speed < 1 || saved.speed > 31 || saved.tick_countdown < 1 ||
      saved.tick_countdown > 31 || saved.break_row >= ROWS_PER_PATTERN || saved_song_row > ROWS_PER_PATTERN)
    return "a song position or speed out of range";
  // The row about to be read lies within the patterns (past the last one only once
  // its last row has been read, when the next row starts the next pattern).
  const std::uint32_t row_bytes = saved.channel_count * CELL_BYTES;
  const std::uint32_t patterns = *std::max_element(std::begin(saved.order_table), std::end(saved.order_table)) + 1u;
  const std::uint32_t pattern_bytes = patterns * ROWS_PER_PATTERN * row_bytes;
  const std::uint32_t room = saved_song_row < ROWS_PER_PATTERN ? row_bytes : 0;
  if (row_bytes != 0 && (saved.row_pointer % row_bytes != 0 || saved.row_pointer > pattern_bytes - room))
    return "a pattern row beyond the patterns";
  for (int c = 0; c < saved.channel_count; ++c)
    if (const char* problem = channel_problem(saved.channel_record[c])) return problem;
  return nullptr;
}

// The main program's variables that pick a table entry or divide. The wave phases
// index the wave table; every frame leaves them within one wave.
const char* main_data_problem(const MainData& m, int scene) {
  const std::int16_t phases[] = {m.quad_x_phase,   m.quad_y_phase,   m.wobble_col_phase, m.wobble_row_phase,
                                 m.ripple_phase_1, m.ripple_phase_2, m.sway_phase_1,     m.sway_phase_2};
  if (!std::all_of(std::begin(phases), std::end(phases), [](std::int16_t p) { return p >= 0 && p <= 255; }))
    return "a wave phase beyond the wave";
  if (m.flash_divisor == 0) return "a flash divisor of 0";
  if (scene == 5 && !scene5_state_fits(m)) return "a greeting caption beyond its cells";
  return nullptr;
}

// Everything a restore checks before it changes anything.
const char* state_problem(const SavedState& saved, const std::vector<StateRegion>& regions) {
  if (saved.scene < 1 || saved.scene > 5) return "a scene that does not exist";
  const std::uint8_t* saved_mesh_data = saved_bytes_of(mesh_data, saved, regions);
  const std::uint8_t* saved_times_six = saved_bytes_of(times_six_table, saved, regions);
  if (std::memcmp(saved_mesh_data, mesh_data, sizeof mesh_data) != 0 ||
      std::memcmp(saved_times_six, times_six_table, sizeof times_six_table) != 0)
    return "meshes or tables other than the ones this run built";
  if (const char* problem = mesh_problem(saved_bytes_of(working_mesh, saved, regions), saved.offsets, saved.scene))
    return problem;
  std::uint16_t saved_song_row = 0;
  std::memcpy(&saved_song_row, saved_bytes_of(song_row, saved, regions), sizeof saved_song_row);
  if (const char* problem = music_problem(saved.music, saved_song_row)) return problem;
  MainData m;
  std::memcpy(static_cast<void*>(&m), saved_bytes_of(main_data, saved, regions), sizeof m);
  return main_data_problem(m, saved.scene);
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

bool check_program_state(const std::vector<std::uint8_t>& bytes, std::string& error) {
  const auto regions = plain_regions();
  if (bytes.size() != state_size(regions) || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
    error = "the program's part of the snapshot is not this program's";
    return false;
  }
  if (const char* problem = state_problem(locate(bytes, regions), regions)) {
    error = std::string("the program's part of the snapshot has ") + problem;
    return false;
  }
  return true;
}

int restore_program_state(const std::vector<std::uint8_t>& bytes, std::string& error) {
  if (!check_program_state(bytes, error)) return 0;
  const auto regions = plain_regions();
  const SavedState saved = locate(bytes, regions);
  for (std::size_t i = 0; i < regions.size(); ++i) std::memcpy(regions[i].data, saved.region_bytes[i], regions[i].size);
  const MeshOffsets& offsets = saved.offsets;
  mesh_pointers = {working_mesh + offsets.vertices, working_mesh + offsets.faces, working_mesh + offsets.normals};
  MusicData music = saved.music;
  music.pattern_block = music_data.pattern_block;
  music.staging_buffer = music_data.staging_buffer;
  music.saved_timer_vector = music_data.saved_timer_vector;
  music_data = music;
  return saved.scene;
}

std::size_t program_state_offset(const void* variable) {
  const auto regions = plain_regions();
  const std::size_t size = state_size(regions);
  if (variable == &music_data) return size - sizeof music_data;
  if (variable == &mesh_pointers) return size - sizeof music_data - sizeof(MeshOffsets);
  std::size_t at = PROGRAM_STATE_SCENE_AT + sizeof(std::int32_t);
  for (const StateRegion& r : regions) {
    if (r.data == variable) return at;
    at += r.size;
  }
  return SIZE_MAX;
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
