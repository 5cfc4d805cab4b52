// DOS: the memory calls and what they refuse, print and terminate.
#include "pc/dos.h"

#include <gtest/gtest.h>

#include <vector>

#include "hosts/scripted_host.h"
#include "pc/machine.h"

namespace pc {
namespace {

TEST(DosMemory, ResizeFreesMemoryForAllocationsAndRefusesBeyondIt) {
  ScriptedHost host;
  Machine machine(host);
  EXPECT_EQ(dos_allocate(1), nullptr);  // the program owns all memory until it resizes
  dos_resize_memory(0x7000);
  EXPECT_EQ(machine.dos_memory().largest_free(), CONVENTIONAL_PARAGRAPHS - 0x7000u);
  std::uint8_t* patterns = dos_allocate(0x0780);
  std::uint8_t* staging = dos_allocate(0x1000);
  ASSERT_NE(patterns, nullptr);
  ASSERT_NE(staging, nullptr);
  EXPECT_EQ(staging - patterns, 0x0780 * 16);
  EXPECT_EQ(dos_allocate(0x2000), nullptr);  // 192 KB minus what is taken does not fit 128 KB
  dos_free(staging);
  EXPECT_NE(dos_allocate(0x1000), nullptr);
}

TEST(DosMemory, WhatDosRefusesChangesNothing) {
  DosMemory memory;
  memory.resize_program(0x1000);
  std::uint8_t* block = memory.allocate(0x100);
  ASSERT_NE(block, nullptr);
  std::uint8_t* const arena = block - 0x1000 * 16;
  const std::uint32_t free_before = memory.largest_free();

  memory.resize_program(0x2000);  // grows over the block
  memory.resize_program(0xB000);  // past 640 KB
  EXPECT_EQ(memory.largest_free(), free_before);
  EXPECT_EQ(memory.allocate(0xF000), nullptr);  // more than there is

  std::uint8_t outside = 0;
  for (std::uint8_t* not_a_block : {static_cast<std::uint8_t*>(nullptr), &outside, arena, block + 16}) {
    memory.free(not_a_block);  // nothing, outside the arena, the program's own block, inside a block
    EXPECT_EQ(memory.blocks_in_use(), 2u);
  }

  // A block of no paragraphs still takes one; shrinking the program's block frees
  // the space below the first block.
  std::uint8_t* empty = memory.allocate(0);
  EXPECT_EQ(memory.allocate(0) - empty, 16);
  memory.resize_program(0x800);
  EXPECT_EQ(memory.allocate(0x800), arena + 0x800 * 16);
}

TEST(Dos, PrintStopsAtTheDollarAndTerminateUnwindsToAPromptOnANewLine) {
  ScriptedHost host;
  Machine machine(host);
  dos_print("hello\r\nworld$ not this");
  EXPECT_EQ(host.printed, "hello\nworld");
  EXPECT_THROW(dos_terminate(3), ProgramExit);
  EXPECT_EQ(host.printed, "hello\nworld\n");  // once, and not after a line that ended
  dos_print("again\r\n$");
  EXPECT_THROW(dos_terminate(3), ProgramExit);
  EXPECT_EQ(host.printed, "hello\nworld\nagain\n");
  const int code = machine.run([] { dos_terminate(7); });
  EXPECT_EQ(code, 7);
}

TEST(Dos, TheLastLineIsOpenUntilALineEndAndAnEmptyPrintLeavesItSo) {
  struct Case {
    const char* what;
    std::vector<const char*> prints;
    const char* at_exit;
  };
  const Case cases[] = {
      {"no dollar: all of it", {"abc"}, "abc\n"},
      {"nothing printed", {}, ""},
      {"a line end, then nothing", {"abc\r\n", "$"}, "abc\n"},
      {"text, then nothing", {"abc", "$tail"}, "abc\n"},
      {"a bare carriage return", {"abc\r$"}, "abc\n"},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    Dos dos(host);
    for (const char* text : c.prints) dos.print(text);
    EXPECT_THROW(dos.terminate(0), ProgramExit) << c.what;
    EXPECT_EQ(host.printed, c.at_exit) << c.what;
  }
}

TEST(Dos, ARestoreTakesTheTerminalAndTheArenaAndKeepsTheArenaWhereItIs) {
  ScriptedHost host;
  Dos saved(host);
  saved.print("open");
  saved.memory().resize_program(0x1000);
  saved.memory().allocate(0x10)[5] = 42;
  Dos dos(host);
  dos.memory().resize_program(0x1000);
  std::uint8_t* held = dos.memory().allocate(0x10);  // the program's pointer, before the restore
  held[5] = 0;
  dos.restore_from(saved);
  EXPECT_EQ(held[5], 42);
  EXPECT_EQ(dos.memory().blocks_in_use(), 2u);
  host.printed.clear();
  EXPECT_THROW(dos.terminate(0), ProgramExit);
  EXPECT_EQ(host.printed, "\n");
}

}  // namespace
}  // namespace pc
