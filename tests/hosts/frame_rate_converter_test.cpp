// The frame rate converter on made-up retraces: where its frames begin and end.
#include "hosts/frame_rate_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/vga.h"

namespace quib::testing {
namespace {

// Retrace i's snapshot, told apart by its first pixel's red: i in the DAC.
pc::Snapshot retrace(std::int64_t i) {
  pc::Snapshot s;
  s.index = i;
  s.time = pc::retrace_start(i);
  s.text_mode = false;
  s.dac[0] = static_cast<std::uint8_t>(i % 64);
  return s;
}

TEST(FrameRateConverter, FramesRunFromTheOriginToTheOneOnScreenAtTheEnd) {
  struct Case {
    const char* what;
    std::int64_t first_retrace;  // the origin is its start
    pc::machine_ns end;
  };
  const Case cases[] = {
      {"from power-on", 0, pc::retrace_start(40) + 5},
      {"joined later", 100, pc::retrace_start(140)},
      {"ended at once", 100, pc::retrace_start(100)},
      {"ended before its first frame", 100, pc::retrace_start(99)},
  };
  for (const Case& c : cases) {
    for (const bool blend : {false, true}) {
      const pc::machine_ns origin = pc::retrace_start(c.first_retrace);
      std::vector<std::int64_t> shown;  // sampled: the retrace of each frame; blended: the frame numbers
      pc::FrameRateConverter converter(60, blend, origin, [&](const pc::FrameRateConverter::Frame& f) {
        shown.push_back(blend ? f.index : f.sampled->index);
      });
      std::int64_t last = 0;  // the last retrace of the run
      for (std::int64_t i = std::max<std::int64_t>(1, c.first_retrace - 2); pc::retrace_start(i) <= c.end; ++i)
        converter.frame(retrace(last = i));
      converter.finish(c.end);
      const std::int64_t frames = c.end < origin ? 1 : (c.end - origin) * 60 / pc::NS_PER_SECOND + 1;
      ASSERT_EQ(static_cast<std::int64_t>(shown.size()), frames) << c.what << (blend ? ", blended" : "");
      for (std::int64_t k = 0; k < frames; ++k) {
        const std::int64_t at = converter.frame_time(k);
        const std::int64_t newest = std::min(pc::Vga::retraces_begun(at) - 1, last);
        EXPECT_EQ(shown[static_cast<std::size_t>(k)], blend ? k : newest) << c.what << ", frame " << k;
      }
    }
  }
}

}  // namespace
}  // namespace quib::testing
