// --record-overlay: the tracker view burnt into the recording's bottom left, over
// the picture; the rest of every picture, the sound and the frame count are the
// recording's without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/tracker_view.h"
#include "tests/support/media_reader.h"
#include "tests/support/viewer_fixture.h"

namespace quib::testing {
namespace {

TEST(RecordOverlay, BurnsTheTrackerViewIntoTheBottomLeftOnly) {
  ScratchFolder dir("overlay");
  // Scene 3, the music playing; both from power-on (a run resumed from a snapshot
  // may differ in its sound from one that was not).
  const std::string part = " --no-cache --lossless --start-at 38s --esc-at 39000";
  ASSERT_EQ(quib_run("--record " + dir / "plain.mkv" + part).exit_code, 0);
  ASSERT_EQ(quib_run("--record " + dir / "overlay.mkv" + part + " --record-overlay").exit_code, 0);
  const DecodedMedia plain = decode_media(dir / "plain.mkv", true);
  const DecodedMedia overlay = decode_media(dir / "overlay.mkv", true);
  ASSERT_EQ(plain.frames_rgb.size(), overlay.frames_rgb.size());
  ASSERT_GT(plain.frames_rgb.size(), 50u);
  EXPECT_EQ(plain.sound, overlay.sound);
  const int width = plain.width, height = plain.height;
  const int top = height - pc::TRACKER_VIEW_HEIGHT;  // 1:1 at 1280 wide
  for (std::size_t f = 0; f < plain.frames_rgb.size(); ++f) {
    const std::vector<std::uint8_t>& a = plain.frames_rgb[f];
    const std::vector<std::uint8_t>& b = overlay.frames_rgb[f];
    std::size_t outside_differs = 0, inside_differs = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + x);
        const bool differs = a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2];
        const bool inside = y >= top && x < pc::TRACKER_VIEW_WIDTH;
        (inside ? inside_differs : outside_differs) += differs;
      }
    }
    ASSERT_EQ(outside_differs, 0u) << "frame " << f;
    ASSERT_GT(inside_differs, 100'000u) << "frame " << f;  // most of the view's 256,000 pixels
  }
}

}  // namespace
}  // namespace quib::testing
