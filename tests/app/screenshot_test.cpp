// Screenshots: the frame shown at a moment, as a 4:3 picture of 1280 x 960.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "hosts/sharp_scaler.h"
#include "tests/support/media_reader.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

// A 320 x 200 RGB frame as the snapshot it came from: its colours as DAC entries
// (8-bit components come from 6-bit ones, so c >> 2 gives them back).
pc::Snapshot snapshot_of(const std::vector<std::uint8_t>& rgb) {
  pc::Snapshot s;
  s.text_mode = false;
  std::map<std::uint32_t, std::uint8_t> entries;
  for (std::size_t i = 0; i < s.pixels.size(); ++i) {
    const std::uint32_t colour = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    const auto [it, added] = entries.emplace(colour, static_cast<std::uint8_t>(entries.size()));
    if (added)
      for (int k = 0; k < 3; ++k)
        s.dac[it->second * 3u + static_cast<unsigned>(k)] =
            static_cast<std::uint8_t>(rgb[3 * i + static_cast<unsigned>(k)] >> 2);
    s.pixels[i] = it->second;
  }
  return s;
}

TEST(Screenshot, AtAMomentIsTheFrameThenShowingScaledSharplyTo4By3) {
  ScratchFolder dir("screenshot");
  const auto r = quib_run("--screenshot-at 1000 " + dir / "shot.png");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Retrace 70 begins at 998.8 ms, retrace 71 at 1013.1 ms. Alone, the screenshot
  // ends the run right there.
  EXPECT_NE(r.out.find("saved " + dir / "shot.png" + " (frame 70, 0:00.9)"), std::string::npos) << r.out;
  ASSERT_EQ(quib_run("--headless --esc-at 1000 --every 70 --frames " + dir / "frames").exit_code, 0);

  const DecodedMedia shot = decode_media(dir / "shot.png", true);
  const DecodedMedia frame = decode_media(dir / "frames/frame_000070.png", true);
  ASSERT_EQ(shot.frames_rgb.size(), 1u);
  ASSERT_EQ(frame.frames_rgb.size(), 1u);
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 960);
  pc::SharpScaler scaler(1280, 960);
  EXPECT_TRUE(scaler.rgb(snapshot_of(frame.frames_rgb[0])) == shot.frames_rgb[0]);
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.part"));
}

TEST(Screenshot, AnUnwritableFileIsRefusedBeforeTheRun) {
  const auto r = run_command(quib() + " --screenshot-at 500 /proc/quib-shot.png 2>&1 >/dev/null");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out.rfind("quib: cannot write /proc/quib-shot.png", 0), 0u) << r.out;
}

}  // namespace
}  // namespace quib::testing
