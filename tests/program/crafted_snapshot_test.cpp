// Snapshots whose bytes were changed by hand and whose checksum was made to fit:
// put_back takes one only when every field of both parts is within what the
// machine and the program can hold. Each case changes one field of a real
// snapshot (taken in-process with the save functions a run uses) and expects a
// one-line reason and the machine's and the program's state exactly as before.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/snapshot_store.h"
#include "core/main_data.h"
#include "core/tables.h"
#include "music/music.h"
#include "music/music_data.h"
#include "pc/machine.h"
#include "program/show_events.h"
#include "program/show_state.h"
#include "program/startup.h"
#include "render3d/meshes.h"

namespace quib {
namespace {

// Plays the show once on an emulated machine with a card and keeps snapshots of it, then damages
// copies of them one field at a time and hands them to put_back. The recording run is steered by
// two callbacks: the frame-boundary observer collects snapshots and sets the stopping time, and
// the host's pacing call ends the run by throwing. Byte offsets are worked out from the devices'
// own field lists and from the lengths stored in the state, so that a case can name a field and
// overwrite just its bytes. The card tests share one machine and one list of snapshots. A final
// test repeats the recording without a card and only takes its snapshots back.
constexpr std::uint16_t CARD = 0x220;
constexpr pc::machine_ns EVERY = 5 * pc::NS_PER_SECOND;

// Runs the show unheard and unseen, into scene 5 (stopping before the ending lets
// the player's blocks go, which the states of the show do not hold).
class QuietHost : public pc::Host {
 public:
  // Carries no data: throwing it from paced unwinds out of Machine::run, and the caller catches
  // this type alone, so another exception still fails the test.
  struct Stop {};
  bool wants_frames() const override { return false; }
  void frame(const pc::Snapshot&) override {}
  void paced(pc::Machine& machine, pc::machine_ns now) override {
    // Without a card gf1() is null, and the last test runs that way with this same host. Sound is
    // dropped at each pacing call because nothing here collects it.
    if (machine.gf1() != nullptr) machine.gf1()->drop_output();
    if (stop_at >= 0 && now >= stop_at) throw Stop{};
  }
  void print(std::string_view) override {}
  // Negative means no stop is set yet, so time 0 is not taken for a stopping time. take_due sets
  // it once scene 5 has begun.
  pc::machine_ns stop_at = -1;
};

// The frame-boundary observer is a plain function: it reaches the run here.
pc::Machine* running = nullptr;
QuietHost* quiet = nullptr;
// These three pointers must be set before take_due is installed as observer, since it follows them
// without a check. Each recording run points them at its own machine, host and list.
std::vector<app::ShowSnapshot>* taken = nullptr;

// Takes both halves at the same frame boundary, with nothing run between them, so the machine's
// clock and the program's variables belong together. The scene is stored twice, in the snapshot
// and inside the program bytes.
app::ShowSnapshot snapshot_now(int scene) {
  app::ShowSnapshot s;
  s.time = running->now();
  s.scene = scene;
  s.program = save_program_state(scene);
  running->save_state(s.machine);
  return s;
}

// Every scene's first boundary and one every 5 s.
void take_due(int scene) {
  // The empty test comes first in both conditions because back() on an empty vector is undefined.
  const bool new_scene = taken->empty() || taken->back().scene != scene;
  // The interval counts from the last snapshot of either kind, so a scene change restarts it: with
  // snapshots at 10 s and at a scene start at 12 s, the next is due at the first boundary from 17
  // s on.
  const bool due = taken->empty() || running->now() >= taken->back().time + EVERY;
  if (new_scene || due) taken->push_back(snapshot_now(scene));
  // Runs at the first boundary of scene 5 and not again, because stop_at is then no longer
  // negative. Without that test the stop would move 20 s ahead at each boundary and the run would
  // not end here.
  if (scene == 5 && quiet->stop_at < 0) quiet->stop_at = running->now() + 20 * pc::NS_PER_SECOND;
}

// Copies rather than casting a pointer, since the fields are packed and mostly unaligned: the
// VGA's part, for one, begins at byte 9.
template <typename T>
T peek(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The type of the value decides how many bytes are overwritten, so a case must pass exactly the
// field's type: a plain 9 writes four bytes where std::uint8_t{9} writes one. The bounds check
// keeps a wrong offset from writing past the vector, and the fatal assertion needs this function
// to return void.
template <typename T>
void poke(std::vector<std::uint8_t>& bytes, std::size_t at, T value) {
  ASSERT_LE(at + sizeof value, bytes.size());
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Offsets of each field `fields` hands over, in the order it hands them.
template <class Device>
std::vector<std::size_t> field_offsets(Device& device) {
  std::vector<std::size_t> offsets;
  std::size_t at = 0;
  // The comma fold runs left to right, so each offset is recorded before the field's size is
  // added. Fields of 4, 1 and 8 bytes give 0, 4 and 5, then 13 as the total. This holds only while
  // a field's saved bytes are as many as its sizeof, with no padding between fields.
  Device::fields(device, [&](const auto&... values) {
    ((offsets.push_back(at), at += sizeof values), ...);
    return true;
  });
  offsets.push_back(at);  // the whole size
  return offsets;
}

// Where the fields of a machine state with the card lie (Machine::save_state's order).
struct MachineLayout {
  std::size_t now = 0, line_open = 8, vga = 9, pit = 0, dos = 0, dos_blocks = 0, has_card = 0, card = 0;
  std::size_t voices = 0, voice_size = 0, after_voices = 0;
  std::vector<std::size_t> vga_fields, pit_fields, voice_fields;

  // Walks the state from the front, because the DOS arena, the block list and the card's memory
  // each have a stored length that moves what follows. The default-constructed devices serve only
  // to list their fields; their values are not used.
  explicit MachineLayout(const std::vector<std::uint8_t>& bytes) {
    pc::Vga vga_device;
    pc::Pit pit_device;
    pc::Gf1Voice voice;
    vga_fields = field_offsets(vga_device);
    pit_fields = field_offsets(pit_device);
    voice_fields = field_offsets(voice);
    pit = vga + vga_fields.back();
    dos = pit + pit_fields.back();
    // The DOS part is an 8-byte arena length, the arena itself, an 8-byte block count and then the
    // blocks.
    const auto arena = peek<std::uint64_t>(bytes, dos);
    dos_blocks = dos + 8 + arena + 8;
    // The count lies in the 8 bytes just before the first block, and a block takes 8 bytes, so
    // three blocks put the card flag 24 bytes after dos_blocks.
    has_card = dos_blocks + 8 * peek<std::uint64_t>(bytes, dos_blocks - 8);
    card = has_card + 1;
    // Meaningful only for a state saved with a card: the pitch ratio follows the flag, then the
    // memory's length and its bytes.
    const auto dram = peek<std::uint64_t>(bytes, card + sizeof(pc::Gf1PitchRatio));
    voices = card + sizeof(pc::Gf1PitchRatio) + 8 + dram;
    voice_size = voice_fields.back();
    // All 32 voices are stored, whatever number of them is active.
    after_voices = voices + 32 * voice_size;
  }
  // Voice v's field number `field` (Gf1Voice::fields' order).
  std::size_t voice(int v, int field) const { return voices + v * voice_size + voice_fields[field]; }
  // The chip's fields after the voices: select, register, latch, address low (2),
  // address high, reset, active register, 16 globals, mix, then these.
  std::size_t voice_select() const { return after_voices; }
  // The eight bytes are the seven fields from select to the active register, address low counting
  // for two. The 16 globals take two bytes each and the mix one, so the active voice count lies 41
  // bytes after the voices.
  std::size_t active_voices() const { return after_voices + 8 + 32 + 1; }
  std::size_t run_start() const { return active_voices() + 4; }
  std::size_t run_frames() const { return run_start() + 8; }
  std::size_t next_frame_time() const { return run_frames() + 8; }
};

// The machine's last fields, counted from the end.
constexpr std::size_t FROM_END_INTERRUPTS = 34, FROM_END_PENDING = 33, FROM_END_KEYS = 28, FROM_END_DOS_CLOCK = 24,
                      FROM_END_RETRACE = 16, FROM_END_STATUS_READ = 8;

// Gf1Voice::fields' order.
enum VoiceField {
  // The values index voice_fields and count from 0, so POSITION is 8 and GAIN_LEFT_SHIFT is 16. A
  // field inserted in Gf1Voice::fields must be inserted here at the same place, or the cases would
  // change a neighbour.
  CONTROL,
  FREQUENCY,
  LOOP_START,
  LOOP_END,
  RAMP_RATE,
  RAMP_START,
  RAMP_END,
  VOLUME,
  POSITION,
  PAN,
  RAMP_CONTROL,
  POSITION_REST,
  STEP,
  STEP_REST,
  RAMP_CLOCK,
  GAIN_LEFT_MULTIPLIER,
  GAIN_LEFT_SHIFT
};

std::size_t music_field(std::size_t offset_in_music) { return program_state_offset(&music_data) + offset_in_music; }
// Channels count from 0, so channel 1 is the second record: its fields begin one
// sizeof(ChannelRecord) after the start of channel_record.
std::size_t channel_field(int c, std::size_t offset_in_record) {
  return music_field(offsetof(MusicData, channel_record) + c * sizeof(ChannelRecord) + offset_in_record);
}
std::size_t main_field(std::size_t offset_in_main) { return program_state_offset(&main_data) + offset_in_main; }

// One damaged snapshot: the label that a failure prints, and the change made to a fresh copy of
// the base.
struct Crafted {
  const char* what;
  std::function<void(app::ShowSnapshot&)> change;
};

// The recording run is slow to repeat, so it is made once for the suite. The tests therefore share
// the machine and the program's global variables, and expect_refused puts its base back first so
// as not to depend on what an earlier test left.
class CraftedSnapshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    snapshots_ = new std::vector<app::ShowSnapshot>;
    host_ = new QuietHost;
    machine_ = new pc::Machine(*host_, pc::MachineConfig{CARD, false});
    running = machine_;
    quiet = host_;
    taken = snapshots_;
    set_frame_boundary_observer(&take_due);
    try {
      // Normally left through the Stop exception, 20 s into scene 5. The machine stays alive
      // afterwards and is the one the tests put snapshots back into.
      machine_->run(&program_entry);
    } catch (const QuietHost::Stop&) {
    }
    // Taken off before any test runs, so that nothing more is appended to the list while tests
    // hold references into it.
    set_frame_boundary_observer(nullptr);
  }
  static void TearDownTestSuite() {
    // The machine goes before the host, because it was built on a reference to that host.
    delete machine_;
    delete host_;
    delete snapshots_;
  }

  // Snapshots are in time order, so the first match is the scene's first boundary. The reference
  // points into the shared list and stays good until the suite is torn down. A missing scene
  // throws, as there is no snapshot to return.
  static const app::ShowSnapshot& first_of_scene(int scene) {
    for (const app::ShowSnapshot& s : *snapshots_)
      if (s.scene == scene) return s;
    throw std::runtime_error("no snapshot of that scene");
  }

  // Each case, changed from `base`, is refused with one line and changes nothing.
  static void expect_refused(const app::ShowSnapshot& base, const std::vector<Crafted>& cases) {
    // Puts the base back once, which also proves that the undamaged snapshot is accepted;
    // otherwise a refusal could have a cause other than the changed field. After that each case
    // starts from the state the previous refusal left, which must still be the base.
    std::string error;
    ASSERT_EQ(app::put_back(base, *machine_, error), base.scene) << error;
    for (const Crafted& c : cases) {
      SCOPED_TRACE(c.what);
      // A new copy for each case, so that changes do not add up and each refusal is due to its own
      // case.
      app::ShowSnapshot crafted = base;
      c.change(crafted);
      // The change must have altered at least one byte. A case that wrote the value already there
      // would be a valid snapshot and would test nothing.
      ASSERT_NE(crafted.machine == base.machine && crafted.program == base.program, true);
      std::vector<std::uint8_t> machine_before, machine_after;
      machine_->save_state(machine_before);
      // The scene number passed is saved with the state, so it must be the same here and in the
      // comparison below; which number it is does not matter.
      const std::vector<std::uint8_t> program_before = save_program_state(0);
      error.clear();
      // put_back returns the scene to go on from, or 0 when it refuses.
      EXPECT_EQ(app::put_back(crafted, *machine_, error), 0);
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(error.find('\n'), std::string::npos);
      machine_->save_state(machine_after);
      EXPECT_TRUE(machine_after == machine_before);
      EXPECT_TRUE(save_program_state(0) == program_before);
    }
  }

  static std::vector<app::ShowSnapshot>* snapshots_;
  static QuietHost* host_;
  static pc::Machine* machine_;
};

std::vector<app::ShowSnapshot>* CraftedSnapshot::snapshots_ = nullptr;
QuietHost* CraftedSnapshot::host_ = nullptr;
pc::Machine* CraftedSnapshot::machine_ = nullptr;

// The counterpart of the refusals: a range check that is too narrow would turn away a state the
// show really reaches. Saving again after each put_back must give the same bytes, which shows that
// both parts were taken in whole.
TEST_F(CraftedSnapshot, EveryRealSnapshotIsTakenBack) {
  // Every scene's start and a snapshot every 5 s, to 20 s into scene 5.
  ASSERT_GT(snapshots_->size(), 25u);
  // Shows that the run got as far as scene 5, which the tests below use as their base.
  ASSERT_EQ(snapshots_->back().scene, 5);
  for (const app::ShowSnapshot& s : *snapshots_) {
    SCOPED_TRACE("snapshot at " + std::to_string(s.time / pc::NS_PER_MS) + " ms");
    std::string error;
    EXPECT_EQ(app::put_back(s, *machine_, error), s.scene) << error;
    std::vector<std::uint8_t> machine_now;
    machine_->save_state(machine_now);
    EXPECT_TRUE(machine_now == s.machine);
    EXPECT_TRUE(save_program_state(s.scene) == s.program);
  }
}

// Covers single values out of range as well as values that are possible alone but contradict
// another field, such as a step that does not match the frequency. Limits are tried just beyond
// the edge where that is possible: divisor 65537, DAC component 64, DAC position 768, BIOS queue
// of 16 keys.
TEST_F(CraftedSnapshot, AMachineFieldOutOfRangeIsRefusedAndChangesNothing) {
  const app::ShowSnapshot& base = first_of_scene(5);
  const MachineLayout at(base.machine);
  const auto machine = [](std::size_t offset, auto value) {
    return [offset, value](app::ShowSnapshot& s) { poke(s.machine, offset, value); };
  };
  // The offset is resolved when the change runs, from the end of that state, so it does not depend
  // on the lengths of the memory blocks before it.
  const auto from_end = [](std::size_t back, auto value) {
    return [back, value](app::ShowSnapshot& s) { poke(s.machine, s.machine.size() - back, value); };
  };
  // Reads the offset out of the layout at once and keeps it by value in the change. Loop ends and
  // positions carry 9 fraction bits, so the loop end of 2^29 stands for sample 2^20.
  const auto voice0 = [&at](int field, auto value) {
    return [offset = at.voice(0, field), value](app::ShowSnapshot& s) { poke(s.machine, offset, value); };
  };
  expect_refused(base,
                 {
                     {"machine time 2^62", machine(at.now, std::int64_t{1} << 62)},
                     {"machine time negative", machine(at.now, std::int64_t{-1})},
                     {"a bool read as 2", machine(at.line_open, std::uint8_t{2})},
                     {"a video mode the program never sets", machine(at.vga + at.vga_fields[2], std::uint8_t{0x55})},
                     {"a DAC component of 7 bits", machine(at.vga + at.vga_fields[1] + 5, std::uint8_t{64})},
                     {"a DAC position past the DAC", machine(at.vga + at.vga_fields[3], 768)},
                     {"timer divisor 0", machine(at.pit + at.pit_fields[0], std::uint32_t{0})},
                     {"timer divisor 65537", machine(at.pit + at.pit_fields[0], std::uint32_t{65537})},
                     {"timer counting from the future", machine(at.pit + at.pit_fields[1], std::int64_t{1} << 50)},
                     {"timer interrupts hours behind",
                      [&at](app::ShowSnapshot& s) {
                        // Both timer fields have to change together for this case, so it cannot
                        // use the helper that writes a single one.
                        poke(s.machine, at.pit + at.pit_fields[1], std::int64_t{0});
                        poke(s.machine, at.pit + at.pit_fields[2], std::int64_t{0});
                      }},
                     {"timer expecting a high byte read as 7", machine(at.pit + at.pit_fields[3], std::uint8_t{7})},
                     {"a DOS block past the arena", machine(at.dos_blocks + 4, std::uint32_t{0xFFFFFFFF})},
                     {"the card flag read as 3", machine(at.has_card, std::uint8_t{3})},
                     {"pitch ratio denominator 0", machine(at.card + 4, std::uint32_t{0})},
                     {"active voices 0", machine(at.active_voices(), 0)},
                     {"active voices -3", machine(at.active_voices(), -3)},
                     {"active voices 40", machine(at.active_voices(), 40)},
                     {"active voices 32 but the register says otherwise", machine(at.active_voices(), 32)},
                     {"voice select 32", machine(at.voice_select(), std::uint8_t{32})},
                     {"voice position past the card's memory", voice0(POSITION, std::uint32_t{0xFFFFFFFF})},
                     {"loop end past the card's memory", voice0(LOOP_END, std::uint32_t{1} << 29)},
                     {"loop start with fraction bits the register drops", voice0(LOOP_START, std::uint32_t{0x1F})},
                     {"voice volume of 13 bits", voice0(VOLUME, 0x1000)},
                     {"voice volume negative", voice0(VOLUME, -1)},
                     {"pan position 16", voice0(PAN, std::uint8_t{16})},
                     {"position remainder of a whole unit", voice0(POSITION_REST, std::uint32_t{25'725})},
                     {"step that does not follow the frequency", voice0(STEP, std::uint32_t{0xFFFFFFFF})},
                     {"gain that does not follow the volume", voice0(GAIN_LEFT_SHIFT, 40)},
                     {"ramp clock past the longest period", voice0(RAMP_CLOCK, std::uint32_t{512})},
                     {"frame clock begun in the future", machine(at.run_start(), std::int64_t{1} << 50)},
                     {"frames rendered -1", machine(at.run_frames(), std::int64_t{-1})},
                     {"next frame time that does not follow the clock",
                      [&at](app::ShowSnapshot& s) {
                        // One nanosecond more than the stored time: this value is checked against
                        // the frame clock exactly, not merely for being in a plausible range.
                        poke(s.machine, at.next_frame_time(), peek<std::int64_t>(s.machine, at.next_frame_time()) + 1);
                      }},
                     {"interrupts enabled read as 2", from_end(FROM_END_INTERRUPTS, std::uint8_t{2})},
                     {"an interrupt pending read as 255", from_end(FROM_END_PENDING, std::uint8_t{255})},
                     {"BIOS queue of 16 keys", from_end(FROM_END_KEYS, 16)},
                     {"BIOS queue of -1 keys", from_end(FROM_END_KEYS, -1)},
                     {"DOS clock negative", from_end(FROM_END_DOS_CLOCK, std::int64_t{-5})},
                     {"next retrace 2^40", from_end(FROM_END_RETRACE, std::int64_t{1} << 40)},
                     {"next retrace negative", from_end(FROM_END_RETRACE, std::int64_t{-1})},
                     {"status read in the future", from_end(FROM_END_STATUS_READ, INT64_MAX)},
                     {"one byte short", [](app::ShowSnapshot& s) { s.machine.pop_back(); }},
                 });
}

// The program's part has tables that must equal those built at start-up, so even a
// harmless-looking other value is refused there, while its counters and phases are held to ranges.
// Changes to channel fields go to channel 1.
TEST_F(CraftedSnapshot, AProgramFieldOutOfRangeIsRefusedAndChangesNothing) {
  const auto program = [](std::size_t offset, auto value) {
    return [offset, value](app::ShowSnapshot& s) { poke(s.program, offset, value); };
  };
  const auto music = [&program](std::size_t offset, auto value) { return program(music_field(offset), value); };
  const auto channel1 = [&program](std::size_t offset, auto value) { return program(channel_field(1, offset), value); };
  // The mesh begins with 4 bytes of counts, the vertex count first as 16 bits, and then takes 6
  // bytes a vertex. With 961 vertices the faces begin 5770 bytes in. Face corners are byte offsets
  // as well, so valid ones are multiples of 6 from 0 to 5760: 5766 is past the end and 7 falls
  // between two vertices.
  const std::size_t mesh = program_state_offset(&working_mesh);
  // Saved as three 64-bit distances from the working mesh, for vertices, faces and normals, 8
  // bytes apart. The triangle-layout case counts 6 bytes a face, which puts the normals at 5770 +
  // 5400 = 11170, a place that does not fit a mesh of quads.
  const std::size_t offsets = program_state_offset(&mesh_pointers);
  // Stops here if the state has no such variable, since adding to SIZE_MAX would wrap round to a
  // small offset and the cases would change some other field.
  ASSERT_NE(mesh, SIZE_MAX);
  // Scene 5 draws the landscape: 961 vertices, 900 quads; its first corner after the vertices.
  const std::size_t first_corner = mesh + 4 + 6 * LANDSCAPE_VERTICES;
  expect_refused(
      first_of_scene(5),
      {
          {"scene 0", program(PROGRAM_STATE_SCENE_AT, 0)},
          {"scene 9", program(PROGRAM_STATE_SCENE_AT, 9)},
          {"not this program's magic", program(0, std::uint8_t{'Q'})},
          {"one byte short", [](app::ShowSnapshot& s) { s.program.pop_back(); }},
          {"vertices before the working mesh", program(offsets, std::int64_t{-4})},
          {"faces off the layout", program(offsets + 8, std::int64_t{4 + 6 * LANDSCAPE_VERTICES + 2})},
          {"normals far past the working mesh", program(offsets + 16, std::int64_t{1} << 40)},
          {"landscape with the object's triangle layout",
           program(offsets + 16, std::int64_t{4 + 6 * LANDSCAPE_VERTICES + 6 * LANDSCAPE_QUADS})},
          {"mesh of 5000 vertices", program(mesh, std::int16_t{5000})},
          {"a face corner past the vertices", program(first_corner, std::uint16_t{6 * LANDSCAPE_VERTICES})},
          {"a face corner between two vertices", program(first_corner, std::uint16_t{7})},
          {"mesh data other than start-up's", program(program_state_offset(&mesh_data) + 100, std::uint8_t{0xAB})},
          {"times-six table other than start-up's",
           program(program_state_offset(&times_six_table) + 2, std::uint16_t{7})},
          {"greeting caption past its cells",
           program(main_field(offsetof(MainData, caption_first_char)), std::int16_t{30000})},
          {"greeting caption between cells",
           program(main_field(offsetof(MainData, caption_first_char)), std::int16_t{5})},
          {"wave phase 256", program(main_field(offsetof(MainData, sway_phase_1)), std::int16_t{256})},
          {"wave phase -1", program(main_field(offsetof(MainData, quad_x_phase)), std::int16_t{-1})},
          {"song row 65", program(program_state_offset(&song_row), std::uint16_t{65})},
          {"row pointer 2^31 - 1", music(offsetof(MusicData, row_pointer), std::uint32_t{0x7FFFFFFF})},
          {"row pointer between rows", music(offsetof(MusicData, row_pointer), std::uint32_t{2})},
          {"channel count 200", music(offsetof(MusicData, channel_count), std::uint16_t{200})},
          {"another song length", music(offsetof(MusicData, song_length), std::uint16_t{3})},
          {"another order table", music(offsetof(MusicData, order_table) + 1, std::uint8_t{200})},
          {"another sample record", music(offsetof(MusicData, sample_info) + 4, std::uint16_t{0xFFFF})},
          {"another pitch table", music(offsetof(MusicData, pitch_table) + 2, std::uint16_t{1})},
          {"volume scale 65", music(offsetof(MusicData, volume_scale), std::uint16_t{65})},
          {"speed 0", music(offsetof(MusicData, speed), std::uint16_t{0})},
          {"tick countdown 0", music(offsetof(MusicData, tick_countdown), std::uint16_t{0})},
          {"break row 64", music(offsetof(MusicData, break_row), std::uint16_t{64})},
          {"finetune 16", channel1(offsetof(ChannelRecord, finetune), std::uint16_t{16})},
          {"sample 32", channel1(offsetof(ChannelRecord, sample_number), std::uint8_t{32})},
          {"previous sample 200", channel1(offsetof(ChannelRecord, previous_sample_number), std::uint8_t{200})},
          {"volume 64", channel1(offsetof(ChannelRecord, volume), std::uint16_t{64})},
          {"sent volume 200", channel1(offsetof(ChannelRecord, sent_volume), std::uint16_t{200})},
          {"period 909", channel1(offsetof(ChannelRecord, period), std::uint16_t{909})},
          {"portamento target 5000", channel1(offsetof(ChannelRecord, portamento_target), std::uint16_t{5000})},
          {"arpeggio period 909", channel1(offsetof(ChannelRecord, arpeggio_periods) + 4, std::uint16_t{909})},
          {"arpeggio step 3", channel1(offsetof(ChannelRecord, arpeggio_step), std::uint16_t{3})},
          {"effect 16", channel1(offsetof(ChannelRecord, effect_number), std::uint8_t{16})},
          {"trigger state 3", channel1(offsetof(ChannelRecord, trigger_state), std::uint16_t{3})},
          {"voice mode 1", channel1(offsetof(ChannelRecord, voice_mode), std::uint16_t{1})},
      });
  // A second base, from scene 3, which expect_refused puts back before its case. The machine and
  // program thus move from scene 5 to scene 3 between the two calls.
  expect_refused(first_of_scene(3),
                 {
                     {"flash divisor 0", program(main_field(offsetof(MainData, flash_divisor)), std::uint16_t{0})},
                 });
}

TEST_F(CraftedSnapshot, AMachineThatFitsWithAProgramThatDoesNotChangesNeither) {
  // The machine's part from another moment, whole and fitting; the program's part
  // damaged: the machine is not restored either.
  const app::ShowSnapshot& base = first_of_scene(5);
  // Taken from another scene than the one put back, so that the two machine states differ. If
  // put_back restored the machine before it had checked the program's part, the machine would hold
  // scene 3's bytes at the end and the comparison with the base would fail.
  app::ShowSnapshot crafted = first_of_scene(3);
  std::string error;
  ASSERT_EQ(app::put_back(base, *machine_, error), 5) << error;
  // Scene 9 is out of range. The field is an int, so the plain literal has the right width.
  poke(crafted.program, PROGRAM_STATE_SCENE_AT, 9);
  EXPECT_EQ(app::put_back(crafted, *machine_, error), 0);
  std::vector<std::uint8_t> machine_after;
  machine_->save_state(machine_after);
  EXPECT_TRUE(machine_after == base.machine);
  EXPECT_TRUE(save_program_state(5) == base.program);
}

// Run last, since it leaves the program as a run without the card has it.
TEST(CraftedSnapshotWithoutCard, EveryRealSnapshotIsTakenBack) {
  // The list, host and machine are locals, so the three pointers must be turned to them before the
  // observer is installed, and the observer removed before they go out of scope.
  std::vector<app::ShowSnapshot> snapshots;
  QuietHost host;
  // Card address 0 builds the machine without a card, so its state lacks the card's part and
  // MachineLayout does not apply to it.
  pc::Machine machine(host, pc::MachineConfig{0, false});
  running = &machine;
  quiet = &host;
  taken = &snapshots;
  set_frame_boundary_observer(&take_due);
  try {
    machine.run(&program_entry);
  } catch (const QuietHost::Stop&) {
  }
  set_frame_boundary_observer(nullptr);
  ASSERT_GT(snapshots.size(), 25u);
  for (const app::ShowSnapshot& s : snapshots) {
    SCOPED_TRACE("snapshot at " + std::to_string(s.time / pc::NS_PER_MS) + " ms");
    std::string error;
    // Only acceptance is checked here; the byte-for-byte comparison is made in the test with the
    // card.
    EXPECT_EQ(app::put_back(s, machine, error), s.scene) << error;
  }
}

}  // namespace
}  // namespace quib
