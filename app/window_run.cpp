#include "app/window_run.h"

#include <cstdio>

#include "app/seek_plan.h"
#include "app/show_run.h"
#include "app/tracker_feed.h"
#include "hosts/live_host.h"

namespace quib::app {

int run_in_window(const Options& options) {
  pc::LiveHost window(
      pc::LiveHost::Options{options.fullscreen, !options.no_sound, options.volume_db, options.frame_blend});
  if (!window.ok()) return fail(window.error());
  window.set_heard_channels(options.heard_voices);
  if (!options.no_cache && !SnapshotCache::for_runs(!options.no_sound).usable())
    window.notify("the snapshot cache cannot be used: seeking is slower");
  Options asked = options;
  ShowMap map;
  // Beside the cache, which has one every few seconds; half the page's budget, as
  // the window has the cache too.
  SnapshotMemory nearby(SnapshotMemory::BUDGET / 2);
  // Each seek ends a run and starts the next, which joins where the viewer asked.
  for (;;) {
    asked.heard_voices = window.heard_channels();
    ShowRun run(window, asked, &nearby);
    window.tracker_feed = [&run](const pc::Snapshot& snapshot) { return tracker_view_state(run.machine(), snapshot); };
    const auto show_map = [&] { window.set_seek_bar(map.scene_starts(), SHOW_MS * pc::NS_PER_MS); };
    map.watch(run.watch(), show_map);
    map.add_scene_starts(run.snapshot_scene_starts());
    show_map();
    // Closing the window, Esc or Ctrl+C are heard while the show runs unseen too.
    if (pc::SkipAheadHost* skip = run.skip_ahead())
      skip->while_unseen = [&window](pc::Machine& m) { window.while_unseen(m); };
    try {
      const int code = run.run();
      if (!run.joined()) std::fprintf(stderr, "quib: the show ended before %s\n", asked.start_at->text().c_str());
      window.tracker_feed = nullptr;
      window.show_end_screen();
      return code;
    } catch (const pc::SeekRequest& seek) {
      window.tracker_feed = nullptr;
      asked.start_at = map.target(seek);
      window.begin_again();
    }
  }
}

}  // namespace quib::app
