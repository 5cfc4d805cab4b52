// The timer interrupt and the entry points around it: when ticks and card phases
// come, the millisecond count, the DOS clock, and what start and stop do to the timer.
#include "music/timer_isr.h"

#include <gtest/gtest.h>

#include "music/music_data.h"
#include "tests/music/music_fixture.h"

namespace quib::test {
namespace {

class TimerTest : public MusicTest {
 protected:
  // Counts interrupts and notes the ones that ran a sequencer tick.
  void watch_interrupts() {
    machine->after_timer_interrupt = [this] {
      ++interrupts;
      if (music_data.irq_since_tick == 0) tick_interrupts.push_back(interrupts);
    };
  }
  std::vector<int> gaps() const {
    std::vector<int> out;
    for (std::size_t i = 1; i < tick_interrupts.size(); ++i) out.push_back(tick_interrupts[i] - tick_interrupts[i - 1]);
    return out;
  }

  int interrupts = 0;
  std::vector<int> tick_interrupts;
};

TEST_F(TimerTest, FirstTickComesOnThe21stInterruptThenEvery20th) {
  ModuleSpec m;
  load(m);
  music_start();
  std::vector<std::pair<int, int>> position_after;  // (song_order, song_row) after interrupts 20 and 21
  machine->after_timer_interrupt = [&] {
    ++interrupts;
    if (music_data.irq_since_tick == 0) tick_interrupts.push_back(interrupts);
    if (interrupts == 20 || interrupts == 21) position_after.emplace_back(song_order, song_row);
  };
  run_ms(1000);
  ASSERT_FALSE(tick_interrupts.empty());
  EXPECT_EQ(tick_interrupts.front(), 21);
  EXPECT_EQ(position_after, (std::vector<std::pair<int, int>>{{0, 64}, {1, 1}}));
  for (int gap : gaps()) EXPECT_EQ(gap, 20);
  EXPECT_EQ(tick_interrupts.size(), 49u);  // interrupts 21, 41, ..., 981 of the 1,000 in the second
  EXPECT_EQ(frame_ticks, 1000u);
}

TEST_F(TimerTest, TempoCommandsSetTheTicksPerSecond) {
  struct Case {
    int tempo;
    int ticks_per_second;
    std::vector<int> allowed_gaps;
  } cases[] = {{0x71, 45, {22, 23}}, {0x7D, 50, {20}}, {0x20, 12, {83, 84}}, {0xFF, 102, {9, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tempo);
    music_reset_data();
    boot();
    interrupts = 0;
    tick_interrupts.clear();
    ModuleSpec m;
    m.set(0, 0, 1, cell(0, 0, 0xF, c.tempo));
    load(m);
    music_start();
    watch_interrupts();
    run_ms(20'000);
    // The first tick sets the tempo; the next comes when the accumulator, which
    // kept the first tick's remainder, next carries. From then on the new rate holds.
    const std::vector<int> g = gaps();
    ASSERT_GE(g.size(), 10u);
    for (std::size_t i = 1; i < g.size(); ++i)
      EXPECT_TRUE(g[i] == c.allowed_gaps.front() || g[i] == c.allowed_gaps.back()) << g[i];
    const int span = tick_interrupts.back() - tick_interrupts[1];
    const double rate = 1000.0 * static_cast<double>(g.size() - 1) / span;
    EXPECT_NEAR(rate, c.ticks_per_second, 0.01 * c.ticks_per_second);
  }
}

TEST_F(TimerTest, FrameTicksCountMillisecondsWhateverTheTempo) {
  ModuleSpec m;
  m.set(0, 0, 1, cell(0, 0, 0xF, 0x20));
  load(m);
  music_start();
  run_ms(10'000);
  EXPECT_NEAR(static_cast<double>(frame_ticks), 10'001.5, 1.0);  // 1,193,182 / 1,193 = 1,000.15 a second
  frame_ticks = 0;
  run_ms(500);
  EXPECT_NEAR(static_cast<double>(frame_ticks), 500, 1.0);
}

TEST_F(TimerTest, PreviousHandlerRunsEvery55thInterruptAndAcknowledgesItself) {
  ModuleSpec m;
  load(m);
  const std::int64_t dos_clock_before = machine->dos_clock_ticks();
  music_start();
  int acks = 0;
  std::vector<int> acks_per_interrupt;
  std::vector<int> chained;  // interrupts that went on to the previous handler
  machine->on_port_access = [&](std::uint16_t port, std::uint32_t value, int, bool write) {
    if (write && port == 0x20 && value == 0x20) ++acks;
  };
  machine->after_timer_interrupt = [&] {
    acks_per_interrupt.push_back(acks);
    acks = 0;
    if (machine->dos_clock_ticks() - dos_clock_before == static_cast<std::int64_t>(chained.size()) + 1)
      chained.push_back(static_cast<int>(acks_per_interrupt.size()));
  };
  run_ms(1000);
  ASSERT_GE(chained.size(), 18u);
  for (std::size_t i = 0; i < chained.size(); ++i) EXPECT_EQ(chained[i], 55 * static_cast<int>(i + 1));
  // Exactly one end of interrupt each time: the player's own, or the previous handler's.
  for (int n : acks_per_interrupt) EXPECT_EQ(n, 1);
}

TEST_F(TimerTest, StartAndStopProgramTheTimerAndTheVector) {
  ModuleSpec m;
  load(m);
  const pc::interrupt_handler dos_timer = pc::get_vector(8);
  std::vector<std::pair<int, int>> timer_writes;
  machine->on_port_access = [&](std::uint16_t port, std::uint32_t value, int, bool write) {
    if (write && (port == 0x40 || port == 0x43)) timer_writes.emplace_back(port, value);
  };
  music_start();
  EXPECT_EQ(timer_writes, (std::vector<std::pair<int, int>>{{0x43, 0x36}, {0x40, 0xA9}, {0x40, 0x04}}));
  EXPECT_EQ(machine->pit().divisor(), 1193u);
  EXPECT_EQ(pc::get_vector(8), &timer_isr);
  EXPECT_EQ(module_segment, module_image);
  run_ms(100);
  timer_writes.clear();
  music_stop();
  EXPECT_EQ(timer_writes, (std::vector<std::pair<int, int>>{{0x43, 0x36}, {0x40, 0x00}, {0x40, 0x00}}));
  EXPECT_EQ(machine->pit().divisor(), 65536u);
  EXPECT_EQ(pc::get_vector(8), dos_timer);
  EXPECT_TRUE(machine->interrupts_enabled());
  // The DOS clock runs at its own rate again, and the player is frozen.
  const std::int64_t clock = machine->dos_clock_ticks();
  const std::uint32_t ms = frame_ticks;
  const std::uint16_t row = song_row;
  run_ms(1000);
  EXPECT_NEAR(static_cast<double>(machine->dos_clock_ticks() - clock), 18.2, 1.0);
  EXPECT_EQ(frame_ticks, ms);
  EXPECT_EQ(song_row, row);
}

TEST_F(TimerTest, StopBeforeStartLeavesTimerAndVectorAlone) {
  boot();
  const pc::interrupt_handler dos_timer = pc::get_vector(8);
  int port_accesses = 0;
  machine->on_port_access = [&](std::uint16_t, std::uint32_t, int, bool) { ++port_accesses; };
  pc::disable_interrupts();  // as when the Esc handler gets here
  music_stop();
  EXPECT_EQ(port_accesses, 0);
  EXPECT_EQ(machine->pit().divisor(), 65536u);
  EXPECT_EQ(pc::get_vector(8), dos_timer);
  EXPECT_TRUE(machine->interrupts_enabled());
}

TEST_F(TimerTest, CardPhasesCome4And5InterruptsAfterEachTick) {
  ModuleSpec m;
  m.samples = {{.words = 1000}};
  m.set(0, 0, 0, cell(1, 428));  // a restart on the first tick
  load(m, 0x220);
  music_start();
  std::vector<int> card_interrupts;
  bool card_touched = false;
  machine->on_port_access = [&](std::uint16_t port, std::uint32_t, int, bool) {
    if (port >= 0x220 && port <= 0x32F) card_touched = true;
  };
  machine->after_timer_interrupt = [&] {
    ++interrupts;
    if (card_touched) card_interrupts.push_back(interrupts);
    card_touched = false;
  };
  run_ms(70);
  // Tick 1 on interrupt 21 fades the restarting voice on 25 and programs all on 26;
  // tick 2 (41) has nothing to fade, so only 46.
  EXPECT_EQ(card_interrupts, (std::vector<int>{25, 26, 46, 66}));
}

}  // namespace
}  // namespace quib::test
