// The module as other players see it: libopenmpt and libxmp load it as a
// six-channel module without a word of complaint and play one pass of the song,
// about as long as the show's, with sound in it.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <string>
#include <vector>

#include "assets/assets.h"

namespace {

constexpr double SONG_SECONDS = 157.3;

// The user pointer must be the address of a vector of strings. Each message is copied into a
// string, so nothing relies on the library's buffer after the call.
void keep_message(const char* message, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(message); }

TEST(OtherPlayers, LibopenmptPlaysSixChannelsWithoutWarnings) {
  std::vector<std::string> said;
  int error = 0;
  openmpt_module* mod = openmpt_module_create_from_memory2(assets::module_file, assets::MODULE_BYTES, &keep_message,
                                                           &said, nullptr, nullptr, &error, nullptr, nullptr);
  ASSERT_NE(mod, nullptr) << "error " << error;
  EXPECT_EQ(openmpt_module_get_num_channels(mod), 6);
  const char* warnings = openmpt_module_get_metadata(mod, "warnings");
  EXPECT_STREQ(warnings, "");
  openmpt_free_string(warnings);
  EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), SONG_SECONDS, 2.0);
  // Room for 4800 stereo frames, a tenth of a second at 48000 Hz. The read call returns frames,
  // not values, so the scan below covers 2 * n entries.
  std::vector<std::int16_t> buffer(2 * 4800);
  std::size_t frames = 0;
  bool heard = false;
  for (std::size_t n; (n = openmpt_module_read_interleaved_stereo(mod, 48000, 4800, buffer.data())) > 0;) {
    frames += n;
    for (std::size_t i = 0; i < 2 * n && !heard; ++i) heard = buffer[i] != 0;
  }
  EXPECT_TRUE(heard);
  EXPECT_NEAR(static_cast<double>(frames) / 48000, SONG_SECONDS, 2.0);
  openmpt_module_destroy(mod);
  // Compared only after the module is destroyed, so messages logged while loading, playing and
  // closing all count.
  EXPECT_EQ(said, std::vector<std::string>{});
}

TEST(OtherPlayers, LibxmpPlaysSixChannelsToTheEndOfTheSong) {
  xmp_context xmp = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(xmp, assets::module_file, static_cast<long>(assets::MODULE_BYTES)), 0);
  xmp_module_info info;
  xmp_get_module_info(xmp, &info);
  EXPECT_EQ(info.mod->chn, 6);
  EXPECT_EQ(info.mod->len, 54);
  ASSERT_EQ(xmp_start_player(xmp, 48000, 0), 0);
  xmp_frame_info frame;
  double played_ms = 0.0;
  bool heard = false;
  while (xmp_play_frame(xmp) == 0) {
    xmp_get_frame_info(xmp, &frame);
    // Leaving before the addition keeps the first frame of the second pass out of the total.
    if (frame.loop_count > 0) break;  // back at the start: one pass played
    // frame_time is in microseconds, so dividing by 1000 gives milliseconds.
    played_ms += frame.frame_time / 1000.0;
    const auto* pcm = static_cast<const std::int16_t*>(frame.buffer);
    // buffer_size counts bytes; halving it gives the number of 16-bit values, which is the format
    // that flag 0 selects above.
    for (int i = 0; i < frame.buffer_size / 2 && !heard; ++i) heard = pcm[i] != 0;
  }
  EXPECT_TRUE(heard);
  EXPECT_NEAR(played_ms / 1000.0, SONG_SECONDS, 2.0);
  xmp_end_player(xmp);
  xmp_release_module(xmp);
  xmp_free_context(xmp);
}

}  // namespace
