// The whole show offline: the scenes start at their song positions, the end comes in
// the last row of the last position, a missing card changes no timing, and two runs
// give the same frames and the same sound, bit for bit, on one thread or several.
#include <gtest/gtest.h>

#include <vector>

#include "music/music.h"
#include "platform/hosts/offline_host.h"
#include "platform/machine.h"
#include "program/startup.h"
#include "program/show_events.h"
#include "sharing/work_share.h"

namespace quib {
namespace {

struct SceneStart {
  int scene;
  std::uint16_t song_order;
  pc::machine_ns time;
  bool operator==(const SceneStart&) const = default;
};

struct ShowRun {
  std::vector<SceneStart> scenes;
  pc::machine_ns end_time = 0;
  std::uint64_t frame_hash = 14695981039346656037ull;
  std::uint64_t sound_hash = 14695981039346656037ull;
  std::size_t sound_frames = 0;
  std::string printed;
  int code = -1;
};

std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

class PrintingOfflineHost : public pc::OfflineHost {
 public:
  using OfflineHost::OfflineHost;
  void print(std::string_view text) override { printed.append(text); }
  std::string printed;
};

ShowRun* recording = nullptr;
pc::Machine* running = nullptr;

ShowRun run_show(bool card, bool sound, pc::machine_ns esc_at = -1) {
  ShowRun run;
  PrintingOfflineHost host(pc::OfflineHost::Options{"", 1, sound});
  host.on_frame = [&run](const pc::Snapshot& s) {
    run.frame_hash = fnv1a(run.frame_hash, s.pixels.data(), s.pixels.size());
    run.frame_hash = fnv1a(run.frame_hash, s.dac.data(), s.dac.size());
  };
  pc::Machine machine(host, pc::MachineConfig{card ? std::uint16_t{0x220} : std::uint16_t{0}, false});
  if (esc_at >= 0) machine.schedule_key(esc_at, pc::SCAN_ESC);
  recording = &run;
  running = &machine;
  set_scene_observer([](int scene) { recording->scenes.push_back({scene, song_order, running->now()}); });
  run.code = machine.run(&program_entry);
  set_scene_observer(nullptr);
  run.end_time = machine.now();
  if (sound) {
    host.finish_sound(machine);
    run.sound_frames = host.sound().size() / 2;
    run.sound_hash = fnv1a(run.sound_hash, host.sound().data(), host.sound().size() * 2);
  }
  run.printed = host.printed;
  return run;
}

TEST(Show, ScenesFollowTheMusicAndTheEndComesInTheLastRow) {
  const ShowRun run = run_show(true, false);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.printed, "this was quib by morvane first presented at the ombra 9.\n");
  ASSERT_EQ(run.scenes.size(), 5u);
  const std::uint16_t orders[] = {0, 6, 14, 30, 38};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(run.scenes[static_cast<std::size_t>(i)].scene, i + 1);
    EXPECT_EQ(run.scenes[static_cast<std::size_t>(i)].song_order, orders[i]) << "scene " << i + 1;
  }
  // One pass of the song lasts about 157 s; the show ends in its last row.
  EXPECT_GT(run.end_time, 156 * pc::NS_PER_SECOND);
  EXPECT_LT(run.end_time, 158 * pc::NS_PER_SECOND);
}

TEST(Show, TwoRunsAreIdenticalOnOneThreadOrFourAndAMissingCardChangesNoTiming) {
  set_shared_threads(1);
  const ShowRun first = run_show(true, true);
  set_shared_threads(4);
  const ShowRun second = run_show(true, true);
  set_shared_threads(1);
  EXPECT_EQ(first.frame_hash, second.frame_hash);
  EXPECT_EQ(first.sound_hash, second.sound_hash);
  EXPECT_EQ(first.scenes, second.scenes);
  // About one song pass of 48 kHz sound.
  EXPECT_NEAR(static_cast<double>(first.sound_frames) / 48000.0, static_cast<double>(first.end_time) / 1e9, 0.1);

  const ShowRun silent = run_show(false, false);
  EXPECT_EQ(silent.scenes, first.scenes);
  EXPECT_EQ(silent.end_time, first.end_time);
  EXPECT_EQ(silent.frame_hash, first.frame_hash);
}

TEST(Show, EscInEverySceneEndsTheShowCleanly) {
  for (std::int64_t at_ms : {14'600, 40'000, 90'000, 130'000, 156'000}) {
    const ShowRun run = run_show(true, false, at_ms * pc::NS_PER_MS);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.printed, "this was quib by morvane first presented at the ombra 9.\n") << at_ms;
    EXPECT_GE(run.end_time, at_ms * pc::NS_PER_MS);
    EXPECT_LT(run.end_time, (at_ms + 20) * pc::NS_PER_MS);
  }
}

}  // namespace
}  // namespace quib
