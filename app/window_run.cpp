#include "app/window_run.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/show_run.h"
#include "platform/hosts/live_host.h"
#include "program/show_events.h"
#include "sharing/work_share.h"

namespace quib::app {

namespace {

// The latest a seek goes: a moment before the end, so that something is shown.
constexpr std::int64_t LAST_SEEK_MS = SHOW_MS - 1'000;
// Page Up within this of a song position's start goes to the one before.
constexpr pc::machine_ns BACK_TO_PREVIOUS = 2 * pc::NS_PER_SECOND;

// Where the scenes and song positions began, as runs of this window have seen them
// (or the snapshot cache knows them): for the seek bar and for Page Up and Down.
struct ShowMap {
  std::map<int, pc::machine_ns> scene_starts;
  std::map<int, pc::machine_ns> position_starts;

  void watch(ShowRun& run) {
    pc::Machine& machine = run.machine();
    run.watch().on_scene([this, &machine](int scene) { scene_starts[scene] = machine.now(); });
    run.watch().on_timer_interrupt([this, &machine, last = -1]() mutable {
      const int position = music_position().song_order - 1;
      if (position != last && position >= 0) position_starts.emplace(position, machine.now());
      last = position;
    });
  }

  std::vector<pc::machine_ns> scenes() const {
    std::vector<pc::machine_ns> starts;
    for (const auto& [scene, at] : scene_starts) starts.push_back(at);
    return starts;
  }

  // The song position playing at `t`, or -1 when none seen so far began before it.
  int position_at(pc::machine_ns t) const {
    int found = -1;
    for (const auto& [position, at] : position_starts)
      if (at <= t) found = position;
    return found;
  }
};

// The start point a seek asks for.
StartPoint seek_target(const pc::LiveHost::Seek& seek, const ShowMap& map) {
  using Kind = pc::LiveHost::Seek::Kind;
  if (seek.kind == Kind::scene) return {StartPoint::Kind::scene, static_cast<int>(seek.value)};
  if (seek.kind == Kind::song_position) {
    const int now = map.position_at(seek.from);
    if (now >= 0) {
      int target = now + static_cast<int>(seek.value);
      if (seek.value < 0 && seek.from - map.position_starts.at(now) > BACK_TO_PREVIOUS) target = now;
      if (target <= 0) return {StartPoint::Kind::time, 0};
      if (target < song_positions()) return {StartPoint::Kind::order, target};
    }
    // Unknown here, or past the last: five seconds that way instead.
    const std::int64_t ms = seek.from / pc::NS_PER_MS + 5000 * seek.value;
    return {StartPoint::Kind::time, static_cast<int>(std::clamp<std::int64_t>(ms, 0, LAST_SEEK_MS))};
  }
  return {StartPoint::Kind::time, static_cast<int>(std::min(seek.value, LAST_SEEK_MS))};
}

}  // namespace

int run_in_window(const Options& options) {
  pc::LiveHost window(
      pc::LiveHost::Options{options.fullscreen, !options.no_sound, options.volume_db, options.frame_blend});
  if (!window.ok()) return fail(window.error());
  Options asked = options;
  ShowMap map;
  for (;;) {
    ShowRun run(window, asked);
    map.watch(run);
    for (const auto& [scene, at] : run.snapshot_scene_starts()) map.scene_starts.emplace(scene, at);
    window.set_seek_bar(map.scenes(), SHOW_MS * pc::NS_PER_MS);
    // Closing the window, Esc or Ctrl+C are heard while the show runs unseen too.
    if (pc::SkipAheadHost* skip = run.skip_ahead())
      skip->while_unseen = [&window](pc::Machine& m) { window.while_unseen(m); };
    // A shown frame has 14 ms and one core draws it in a small part of that: the
    // helper threads are for running unseen, where frames come as fast as they are drawn.
    run.on_join([] { quib::set_shared_threads(1); });
    try {
      const int code = run.run();
      if (!run.joined()) std::fprintf(stderr, "quib: the show ended before %s\n", asked.start_at->text().c_str());
      window.show_end_screen();
      return code;
    } catch (const pc::LiveHost::Seek& seek) {
      // A new run joins at the target, from the newest snapshot before it.
      asked.start_at = seek_target(seek, map);
      window.begin_again();
    }
  }
}

}  // namespace quib::app
