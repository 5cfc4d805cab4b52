// The sequencer against libopenmpt: the tick at which each order position starts,
// counted from the song's start, for a module built here (only effects that both
// players treat alike) and for the shipped module.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include "assets/assets.h"
#include "music/music_data.h"
#include "music/sequencer.h"
#include "tests/music/music_fixture.h"

namespace quib::test {
namespace {

struct OrderStart {
  int position;
  long tick;
  bool operator==(const OrderStart&) const = default;
};

void PrintTo(const OrderStart& s, std::ostream* os) {
  *os << "(position " << s.position << " at tick " << s.tick << ")";
}

// libopenmpt plays the module once, rendered 2 ms at a time (less than any tick),
// and each row adds the speed it ran at; a position starts when the order changes
// or the row does not go on. After the last row it reports position 0 again.
std::vector<OrderStart> openmpt_order_starts(const std::vector<std::uint8_t>& file) {
  std::vector<OrderStart> starts;
  openmpt_module* mod = openmpt_module_create_from_memory2(file.data(), file.size(), nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr);
  if (mod == nullptr) return starts;
  openmpt_module_set_repeat_count(mod, 0);
  constexpr int RATE = 8000;
  std::int16_t buffer[16];
  int last_order = -1, last_row = -1;
  long tick = 0, row_speed = 0;
  while (openmpt_module_read_mono(mod, RATE, 16, buffer) > 0) {
    const int order = openmpt_module_get_current_order(mod);
    const int row = openmpt_module_get_current_row(mod);
    if (order == last_order && row == last_row) continue;
    tick += row_speed;
    if (order != last_order || row <= last_row) starts.push_back({order, tick});
    row_speed = openmpt_module_get_current_speed(mod);
    last_order = order;
    last_row = row;
  }
  openmpt_module_destroy(mod);
  return starts;
}

// The same from the player's own sequencer, ticked directly.
std::vector<OrderStart> player_order_starts(std::size_t count) {
  std::vector<OrderStart> starts;
  for (long tick = 0; starts.size() < count && tick < 1'000'000; ++tick) {
    const bool starts_pattern = music_data.tick_countdown == 1 && song_row >= ROWS_PER_PATTERN;
    sequencer_tick();
    if (starts_pattern) starts.push_back({song_order - 1, tick});
  }
  return starts;
}

// Speeds set on many rows, decimal breaks, a jump with a break, a tempo change,
// breaks to row 63, and notes with effects that leave the timing alone.
ModuleSpec peer_module() {
  ModuleSpec m;
  m.song_length = 7;
  for (int i = 0; i < 7; ++i) m.orders[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  m.samples = {{.words = 2000, .loop_start = 0, .loop_length = 2000}, {.words = 500, .finetune = 12, .volume = 57}};
  for (int p = 0; p < 7; ++p)
    for (int row = 0; row < 64; row += 4) m.set(p, row, 2, cell(1 + row % 8 / 4, 214 + 2 * row, 0xC, 0x30));
  m.set(0, 0, 0, cell(1, 428, 0xF, 0x03));
  m.set(0, 10, 0, cell(0, 0, 0xF, 0x01));
  m.set(0, 20, 1, cell(2, 320, 0xF, 0x1F));
  m.set(0, 21, 1, cell(0, 0, 0xF, 0x04));
  m.set(0, 22, 0, cell(0, 0, 0x4, 0x48));
  m.set(0, 40, 3, cell(0, 0, 0xD, 0x05));
  m.set(1, 5, 0, cell(1, 240, 0x3, 0xFF));
  m.set(1, 6, 0, cell(0, 0, 0xF, 0x02));
  m.set(1, 7, 1, cell(0, 0, 0xA, 0x0F));
  m.set(1, 32, 0, cell(0, 0, 0xB, 0x03));
  m.set(1, 32, 3, cell(0, 0, 0xD, 0x32));
  m.set(2, 0, 0, cell(0, 0, 0xF, 0x07));  // skipped by the jump
  m.set(3, 33, 0, cell(0, 0, 0xF, 0x05));
  m.set(3, 40, 1, cell(1, 113, 0x9, 0x03));
  m.set(4, 0, 0, cell(0, 0, 0xF, 0x02));
  m.set(4, 0, 1, cell(0, 0, 0xF, 0x40));
  m.set(4, 17, 0, cell(0, 0, 0xF, 0x03));
  m.set(4, 17, 1, cell(0, 0, 0xD, 0x00));
  m.set(5, 0, 1, cell(2, 856, 0xE, 0x11));
  m.set(5, 0, 3, cell(0, 0, 0xD, 0x63));
  return m;
}

using PeerTest = MusicTest;

TEST_F(PeerTest, OrderStartsOfABuiltModuleMatchLibopenmpt) {
  const ModuleSpec m = peer_module();
  const std::vector<OrderStart> expected = openmpt_order_starts(m.bytes());
  // Positions 0, 1, 3, 4, 5, 6, then the end of the song: libopenmpt goes back to
  // position 0 there, as the player's wrap does.
  ASSERT_EQ(expected.size(), 7u);
  load(m);
  EXPECT_EQ(player_order_starts(expected.size()), expected);
}

TEST_F(PeerTest, OrderStartsOfTheShippedModuleMatchLibopenmpt) {
  const std::vector<std::uint8_t> file(assets::module_file, assets::module_file + assets::MODULE_BYTES);
  const std::vector<OrderStart> expected = openmpt_order_starts(file);
  ASSERT_EQ(expected.size(), 55u);  // 54 positions and the wrap to position 0
  boot();
  music_init();
  music_rewind();
  music_load();
  EXPECT_EQ(player_order_starts(expected.size()), expected);
}

}  // namespace
}  // namespace quib::test
