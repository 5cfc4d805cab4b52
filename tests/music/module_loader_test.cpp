// music_load: signatures, the 15-sample layout, patterns, samples and their loops,
// and the memory-failure exit.
#include <gtest/gtest.h>

#include "core/main_data.h"
#include "music/card.h"
#include "music/music_data.h"
#include "program/startup.h"
#include "tests/music/music_fixture.h"

namespace quib::test {
namespace {

using LoaderTest = MusicTest;

TEST_F(LoaderTest, SignatureSelectsChannelsAndScaleElseFifteenSampleLayout) {
  struct Case {
    const char* signature;  // "" builds the 15-sample layout, which has none
    int channels;           // as built
    std::uint16_t channel_count, volume_scale;
  } cases[] = {{"M.K.", 4, 4, 64}, {"FLT4", 4, 4, 64}, {"6CHN", 6, 6, 48},
               {"8CHN", 8, 8, 32}, {"OCTA", 8, 8, 32}, {"", 4, 4, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    music_reset_data();
    boot();
    ModuleSpec m(c.channels, c.signature);
    m.song_length = 3;
    m.restart_position = 1;
    m.orders[0] = 1;
    m.orders[1] = 0;
    m.set(1, 0, c.channels - 1, cell(1, 428, 0xC, 0x20));  // marks where pattern 1 starts
    m.samples = {{.words = 10, .loop_start = 2, .loop_length = 3}};
    const std::vector<std::uint8_t> bytes = m.bytes();
    load(m);
    EXPECT_EQ(music_data.channel_count, c.channel_count);
    EXPECT_EQ(music_data.volume_scale, c.volume_scale);
    EXPECT_EQ(music_data.song_length, 3);
    EXPECT_EQ(music_data.restart_position, 1);
    EXPECT_EQ(music_data.order_table[0], 1);
    const std::size_t pattern_bytes = static_cast<std::size_t>(c.channels) * 256;
    EXPECT_EQ(0, std::memcmp(music_data.pattern_block + pattern_bytes + (c.channels - 1) * 4,
                             cell(1, 428, 0xC, 0x20).data(), 4));
    EXPECT_EQ(music_data.sample_info[0].length, 20);
    // Loops are in words in the 31-sample layout and in bytes in the 15-sample one.
    const bool long_layout = *c.signature != '\0';
    EXPECT_EQ(music_data.sample_info[0].loop_start, long_layout ? 4 : 2);
    EXPECT_EQ(music_data.sample_info[0].loop_length, long_layout ? 6 : 3);
    // The whole module was read, and nothing past it.
    EXPECT_EQ(music_data.read_cursor, MODULE_START + bytes.size());
  }
}

TEST_F(LoaderTest, EmptyAndShortSamplesTakeNoCardMemoryAndKeepTheStreamAligned) {
  boot(0x220);
  ModuleSpec m;
  m.samples = {{.words = 3, .fill = 0x10},
               {.words = 0},
               {.words = 1, .fill = 0x40},
               {.words = 2, .fill = 0x50},
               {.words = 5, .fill = 0x60}};
  load(m);
  ASSERT_TRUE(gus_present());
  const std::uint16_t lengths[] = {6, 0, 0, 0, 10};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(music_data.sample_info[i].length, lengths[i]) << "sample " << i + 1;
  // Sample 1 takes 6 + 1 bytes, so sample 5 starts at 7; its bytes are its own.
  EXPECT_EQ(music_data.sample_info[0].card_address, 0u);
  EXPECT_EQ(music_data.sample_info[4].card_address, 7u);
  EXPECT_EQ(music_data.card_write_address, 7u + 11u);
  const std::uint8_t expected[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x15,  // the last byte twice
                                   0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x69};
  for (std::uint32_t a = 0; a < sizeof expected; ++a) EXPECT_EQ(gus_peek(a), expected[a]) << "card address " << a;
}

TEST_F(LoaderTest, LoopRunningPastTheEndIsCutThere) {
  struct Case {
    const char* signature;
    std::uint16_t loop_start, loop_length;  // as stored
    std::uint16_t want_start, want_length;  // bytes
  } cases[] = {
      {"M.K.", 50, 40, 100, 80},   // doubled: 100 + 80 bytes fit the sample's 200
      {"M.K.", 50, 80, 100, 100},  // 100 + 160 > 200: cut to 100
      {"M.K.", 0, 100, 0, 200},    // the whole sample
      {"", 50, 80, 50, 80},        // bytes, not doubled: 130 fits
      {"", 150, 80, 150, 50},      // 230 > 200: cut to 50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.signature << " " << c.loop_start << "+" << c.loop_length);
    music_reset_data();
    boot();
    ModuleSpec m(4, c.signature);
    m.samples = {{.words = 100, .loop_start = c.loop_start, .loop_length = c.loop_length}};
    load(m);
    EXPECT_EQ(music_data.sample_info[0].loop_start, c.want_start);
    EXPECT_EQ(music_data.sample_info[0].loop_length, c.want_length);
  }
}

TEST_F(LoaderTest, UnusedOrderEntriesDecideHowManyPatternsAreKept) {
  ModuleSpec m;
  m.song_length = 1;
  m.orders[0] = 0;
  m.orders[100] = 3;  // never played, but counted
  m.set(3, 63, 3, cell(0, 0, 0xF, 0x7D));
  m.samples = {{.words = 4, .fill = 0x70}};
  const std::size_t size = m.bytes().size();
  load(m, 0x220);
  EXPECT_EQ(0, std::memcmp(music_data.pattern_block + 3 * 1024 + 63 * 16 + 12, cell(0, 0, 0xF, 0x7D).data(), 4));
  EXPECT_EQ(music_data.read_cursor, MODULE_START + size);
  EXPECT_EQ(gus_peek(0), 0x70);  // the sample body was found after the fourth pattern
}

TEST_F(LoaderTest, RefusedMemoryPrintsRestoresTheKeyboardAndEnds) {
  ModuleSpec m;
  m.samples = {{.words = 100}};
  // Left free: nothing, or just the pattern block (so the staging buffer is refused).
  for (std::uint32_t leave_free : {0u, 1024u / 16}) {
    SCOPED_TRACE(leave_free);
    music_reset_data();
    host.printed.clear();
    pc::Machine& pc_ = boot();
    const std::uint32_t fill = pc_.dos_memory().largest_free() - leave_free;
    ASSERT_NE(pc::dos_allocate(static_cast<std::uint16_t>(fill)), nullptr);
    pc::interrupt_handler dos_keyboard = pc::get_vector(9);
    saved_keyboard_vector = dos_keyboard;
    pc::set_vector(9, [] {});  // the main program's own handler
    install_module(m.bytes());
    music_init();
    music_rewind();
    try {
      music_load();
      FAIL() << "music_load returned";
    } catch (const pc::ProgramExit& exit) {
      EXPECT_EQ(exit.return_code, 0);
    }
    EXPECT_EQ(host.printed.rfind("out of conventional memory.", 0), 0u) << host.printed;
    EXPECT_EQ(pc::get_vector(9), dos_keyboard);
    EXPECT_EQ(pc_.pit().divisor(), 65536u);  // the timer was never touched
  }
}

}  // namespace
}  // namespace quib::test
