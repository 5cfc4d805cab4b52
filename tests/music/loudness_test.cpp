// The song as a listener hears it: the module through the player, the chip and the
// card's line out, at 48 kHz, measured as broadcast loudness. The level fills the
// speakers without touching full scale, nothing drops out, the sections keep
// their weight (the title climax above the build-up, the bridge well below the
// main theme), the song and its themes move in loudness, and the ending has died
// away before the show stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hosts/line_out.h"
#include "hosts/resampler.h"
#include "pc/gf1.h"
#include "tests/music/loudness_meter.h"
#include "tests/music/music_fixture.h"

namespace quib::test {
namespace {

struct SongRender {
  std::vector<std::int16_t> sound;           // 48 kHz stereo, interleaved
  std::vector<std::size_t> position_starts;  // in frames; one more for the song's end
};

class Loudness : public MusicTest {
 protected:
  // One pass of the shipped module, taking the card's output every 10 ms as the
  // hosts do. A position starts on the interrupt that moves song_order on.
  SongRender render() {
    boot(0x220);
    music_init();
    music_rewind();
    music_load();
    music_start();
    SongRender out;
    std::int64_t ms = 0;
    std::uint16_t last_order = song_order;
    machine->after_timer_interrupt = [&] {
      ++ms;
      if (song_order != last_order) {
        out.position_starts.push_back(static_cast<std::size_t>(ms) * 48);
        last_order = song_order;
      }
    };
    const pc::LineOut line_out;
    pc::Resampler resampler;
    std::vector<std::int16_t> chip;
    pc::Gf1& card = *machine->gf1();
    while (out.position_starts.size() <= SONG_POSITIONS) {
      run_ms(10);
      card.advance(machine->now());
      chip.clear();
      card.take_output(chip);
      line_out.apply(chip);
      resampler.push(chip, card.frame_rate(), out.sound);
    }
    resampler.flush(out.sound);
    machine->after_timer_interrupt = nullptr;
    return out;
  }

  static constexpr std::size_t SONG_POSITIONS = 54;
};

TEST_F(Loudness, TheSongFillsTheSpeakersWithoutClippingOrDropouts) {
  const SongRender song = render();
  ASSERT_EQ(song.position_starts.size(), SONG_POSITIONS + 1);
  const std::size_t end = std::min(song.position_starts[SONG_POSITIONS], song.sound.size() / 2);
  const std::vector<std::int16_t> pass(song.sound.begin(), song.sound.begin() + static_cast<std::ptrdiff_t>(2 * end));
  const LoudnessMeter meter(pass);

  const double integrated = meter.integrated();
  EXPECT_GE(integrated, -17.0);
  EXPECT_LE(integrated, -14.0);

  // Sample peak below -1 dBFS (29,204 of 32,768); nothing at full scale.
  int peak = 0;
  for (const std::int16_t s : pass) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_LT(peak, 29'204) << "peak " << 20.0 * std::log10(peak / 32768.0) << " dBFS";

  // No stretch longer than 2 s below -60 dBFS before the last position's fade.
  const std::size_t fade = song.position_starts[SONG_POSITIONS - 1];
  std::size_t quiet_run = 0, longest_quiet = 0;
  for (std::size_t i = 0; i < fade; ++i) {
    const bool quiet = std::abs(pass[2 * i]) < 33 && std::abs(pass[2 * i + 1]) < 33;
    quiet_run = quiet ? quiet_run + 1 : 0;
    longest_quiet = std::max(longest_quiet, quiet_run);
  }
  EXPECT_LE(longest_quiet, 2u * LoudnessMeter::RATE) << "frames";

  // The sections, by song position (first and last included).
  auto section = [&](std::size_t first, std::size_t last) {
    return meter.integrated(song.position_starts[first], song.position_starts[last + 1]);
  };
  const double build_up = section(5, 10), climax = section(11, 12);
  const double main_theme = section(13, 20), bridge = section(21, 28);
  EXPECT_GE(climax - build_up, 2.0) << "climax " << climax << " LUFS, build-up " << build_up;
  EXPECT_GE(main_theme - bridge, 6.0) << "main theme " << main_theme << " LUFS, bridge " << bridge;

  // Loudness range: the whole song, and within each theme, where the phrases
  // and patterns rise and fall.
  auto range = [&](std::size_t first, std::size_t last) {
    return meter.range(song.position_starts[first], song.position_starts[last + 1]);
  };
  const double whole = meter.range(), main_range = range(13, 20), second_range = range(29, 34);
  EXPECT_GE(whole, 7.5) << "LU";
  EXPECT_GE(main_range, 1.5) << "LU in the main theme";
  EXPECT_GE(second_range, 1.5) << "LU in the second theme";

  // The ending's last rows (the last 500 ms) are silent: below -60 dBFS.
  int tail_peak = 0;
  for (std::size_t i = 2 * (end - LoudnessMeter::RATE / 2); i < 2 * end; ++i)
    tail_peak = std::max(tail_peak, std::abs(static_cast<int>(pass[i])));
  EXPECT_LT(tail_peak, 33) << "the last 500 ms peak at " << 20.0 * std::log10(std::max(tail_peak, 1) / 32768.0)
                           << " dBFS";
  // Every section's figure, for the record (the README quotes them).
  std::printf("integrated %.1f LUFS, sample peak %.1f dBFS, range %.1f LU (main theme %.1f, second theme %.1f)\n",
              integrated, 20.0 * std::log10(peak / 32768.0), whole, main_range, second_range);
  const struct {
    const char* name;
    std::size_t first, last;
  } sections[] = {{"intro", 0, 0},
                  {"poem", 1, 4},
                  {"build-up", 5, 10},
                  {"climax", 11, 12},
                  {"main theme", 13, 20},
                  {"bridge", 21, 28},
                  {"second theme", 29, 34},
                  {"climax again", 35, 36},
                  {"main theme again", 37, 44},
                  {"second theme again", 45, 50},
                  {"last climax", 51, 52},
                  {"ending", 53, 53}};
  for (const auto& s : sections)
    std::printf("  %-19s positions %2zu-%2zu  %6.1f LUFS\n", s.name, s.first, s.last, section(s.first, s.last));
}

}  // namespace
}  // namespace quib::test
