// The chip's synthesis rate in the player's setting (20 active voices, 6 looping
// voices sounding, 14 stopped at silence volume) and the resampling to 48 kHz.
// Counters: frames per second, and seconds of sound per second ("realtime").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/resampler.h"
#include "pc/gf1.h"
#include "pc/machine_time.h"

namespace {

// Times the sound chip model and the resampler apart from any player or host. A card object resets
// the chip, loads a sine into its memory and starts six looping voices, all at machine time 0;
// each further second then moves the clock on and collects the frames made. One benchmark repeats
// that step, while the other makes a single second beforehand and feeds it to the resampler over
// and over.
constexpr std::int64_t FRAMES_PER_SECOND = 30'870;

class PlayerCard {
 public:
  PlayerCard() {
    reg8(0x4C, 0);
    reg8(0x4C, 1);
    // The low five bits hold the active voices less one: 0x13 = 19 gives 20 voices, and the GF1's
    // 617,400 Hz shared among 20 is the 30,870 frames a second above.
    reg8(0x0E, 0xD3);
    reg8(0x4C, 7);
    gf1_.write8(0x000, 1, now_);
    // A looping sample of 8 KB.
    for (std::uint32_t a = 0; a < 8192; ++a) {
      reg16(0x43, static_cast<std::uint16_t>(a));
      reg8(0x44, 0);
      gf1_.write8(0x107, static_cast<std::uint8_t>(std::lround(100 * std::sin(a * 0.07))), now_);
    }
    for (std::uint8_t v = 0; v < 20; ++v) {
      gf1_.write8(0x102, v, now_);
      reg8(0x00, 0x03);
      reg8(0x0D, 0x03);
      reg8(0x06, 0x3F);
      reg16(0x09, 0x4E20);
      // The other 14 stay stopped but still count as active, so they keep the frame rate down.
      if (v >= 6) continue;
      reg16(0x02, 0);
      reg16(0x03, 0);
      // The end address is split over two registers: 8000 >> 7 = 62, and the low seven bits, 64,
      // go to the top of the next word. 62 * 128 + 64 = 8000, inside the 8192 bytes written.
      reg16(0x04, 8000 >> 7);
      reg16(0x05, (8000 & 0x7F) << 9);
      reg16(0x0A, 0);
      reg16(0x0B, 0);
      reg16(0x01, static_cast<std::uint16_t>(0x300 + 0x100 * v));
      reg16(0x09, 0xD890);
      reg8(0x0C, v < 2 || v == 5 ? 6 : 9);
      // Comes last: it clears the stop bits and sets looping once addresses, pitch and volume are
      // in place.
      reg8(0x00, 0x08);
    }
  }

  // Renders one more second.
  void second(std::vector<std::int16_t>& out) {
    ++seconds_;
    now_ = seconds_ * pc::NS_PER_SECOND;
    gf1_.advance(now_);
    out.clear();
    gf1_.take_output(out);
  }

 private:
  void reg8(std::uint8_t reg, std::uint8_t value) {
    gf1_.write8(0x103, reg, now_);
    gf1_.write8(0x105, value, now_);
  }
  void reg16(std::uint8_t reg, std::uint16_t value) {
    gf1_.write8(0x103, reg, now_);
    gf1_.write16(0x104, value, now_);
  }

  pc::Gf1 gf1_;
  pc::machine_ns now_ = 0;
  std::int64_t seconds_ = 0;
};

void BM_Gf1Synthesis(benchmark::State& state) {
  PlayerCard card;
  std::vector<std::int16_t> out;
  for (auto _ : state) {
    card.second(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * FRAMES_PER_SECOND);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * FRAMES_PER_SECOND), benchmark::Counter::kIsRate);
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Gf1Synthesis)->Unit(benchmark::kMillisecond);

void BM_ResampleTo48k(benchmark::State& state) {
  PlayerCard card;
  std::vector<std::int16_t> chip;
  card.second(chip);
  pc::Resampler resampler;
  std::vector<std::int16_t> out;
  for (auto _ : state) {
    out.clear();
    resampler.push(chip, static_cast<double>(FRAMES_PER_SECOND), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * FRAMES_PER_SECOND), benchmark::Counter::kIsRate);
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResampleTo48k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
