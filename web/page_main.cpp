// The page's program: the show in the canvas with its sound, or one of the page's
// test runs. web/page.js passes what the address asks for:
//   [--no-sound] [--start-at N | order:N | S.MMMs]     the show, joined later with a start point
//   --test-hash                                        the whole show as fast as it runs; reports its hashes
//   --test-shot MS                                     the newest frame at MS, shown and as a screenshot
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_set_up.h"
#include "app/seek_plan.h"
#include "app/snapshot_memory.h"
#include "app/start_point.h"
#include "app/tracker_feed.h"
#include "hosts/fnv1a.h"
#include "hosts/skip_ahead_host.h"
#include "hosts/web_host.h"
#include "hosts/web_page.h"
#include "pc/gf1.h"
#include "pc/machine.h"
#include "program/startup.h"
#include "web/show_hashes.h"

namespace {

using quib::app::CARD_BASE;
using quib::app::StartPoint;

struct PageOptions {
  bool sound = true;
  std::optional<StartPoint> start_at;
  bool test_hash = false;
  std::optional<long long> test_shot_ms;
};

// The test runs hand the browser its thread back as the show does in play.
void yield_when_due() {
  static double last = 0;
  if (pc::page::now_ms() - last < pc::WEB_RUN_SLICE_MS) return;
  pc::page::yield_now();
  last = pc::page::now_ms();
}

int run_hashes() {
  quib::web::HashingHost host;
  host.after_wait = yield_when_due;
  pc::Machine machine(host, pc::MachineConfig{CARD_BASE, false});
  const double start = pc::page::now_ms();
  const int code = machine.run(&quib::program_entry);
  host.take_chip_output(machine);
  const double seconds = (pc::page::now_ms() - start) / 1000;
  pc::page::report("hashes",
                   "{\"retraces\":" + std::to_string(host.retraces()) + ",\"all_frames\":\"" + host.frames_hex() +
                       "\",\"chip\":\"" + host.chip_hex() + "\",\"seconds\":" + std::to_string(seconds) +
                       ",\"machine_seconds\":" + std::to_string(static_cast<double>(machine.now()) / 1e9) + "}");
  return code;
}

// The newest snapshot at a moment of machine time: what --screenshot-at saves.
class ShotHost : public pc::Host {
 public:
  explicit ShotHost(pc::machine_ns at) : at_(at) {}
  bool wants_frames() const override { return true; }
  void frame(const pc::Snapshot& snapshot) override {
    if (snapshot.time <= at_) kept = snapshot;
  }
  void paced(pc::Machine&, pc::machine_ns) override { yield_when_due(); }
  void print(std::string_view) override {}
  pc::Snapshot kept;

 private:
  pc::machine_ns at_;
};

int run_shot(long long at_ms) {
  const pc::machine_ns at = at_ms * pc::NS_PER_MS;
  ShotHost host(at);
  pc::Machine machine(host, pc::MachineConfig{CARD_BASE, false});
  quib::app::press_esc(machine, at + 1);
  const int code = machine.run(&quib::program_entry);
  pc::show_on_page(host.kept);
  pc::save_screenshot_on_page(host.kept);
  pc::page::report("shot", "{\"retrace\":" + std::to_string(host.kept.index) + "}");
  return code;
}

// One run of the show in the canvas, hearing `heard` of the channels, from power-on
// or from the newest snapshot in `memory` before the start point; a seek ends it
// with a SeekRequest.
int play_once(pc::WebHost& web, const PageOptions& options, const std::optional<StartPoint>& start, std::uint32_t heard,
              quib::app::SnapshotMemory& memory, quib::app::ShowMap& map) {
  quib::app::RunSetUp run(web, {options.sound, start, &memory, quib::app::SNAPSHOT_NEARBY_EVERY});
  // Muted channels change only what is heard.
  if (pc::Gf1* card = run.machine().gf1()) card->set_heard_voices(heard);
  web.tracker_feed = [&run](const pc::Snapshot& snapshot) {
    return quib::app::tracker_view_state(run.machine(), snapshot);
  };
  const auto show_map = [&map] {
    std::vector<double> starts;
    for (const pc::machine_ns t : map.scene_starts()) starts.push_back(static_cast<double>(t) / 1e6);
    pc::page::show_scene_starts(starts);
  };
  map.watch(run.watch(), show_map);
  map.add_scene_starts(memory.scene_starts());
  show_map();
  // A frame step's run is too short to be told of (and the speed's notice stays).
  const bool told = start && start->kind != StartPoint::Kind::retrace && start->kind != StartPoint::Kind::next_row;
  if (pc::SkipAheadHost* skip = run.skip_ahead()) {
    if (told) pc::page::status("joining at " + start->text() + " ...");
    skip->while_unseen = [&web](pc::Machine& m) { web.while_unseen(m); };
  }
  bool joined = false;
  run.on_join([&] {
    joined = true;
    if (told) pc::page::status("");
  });
  // The first frame shown, by retrace and hash, for the tests (the desktop build's
  // tests/expected/frames.txt has every retrace's).
  // And each frame shown while paused (a frame step's).
  bool first_reported = false;
  web.on_show = [&](const pc::Snapshot& s) {
    const bool held = pc::page::paused();
    if ((first_reported && !held) || !joined) return;
    const std::uint64_t h = quib::fnv1a(s.dac.data(), s.dac.size(), quib::fnv1a(s.pixels.data(), s.pixels.size()));
    const std::string frame = "{\"retrace\":" + std::to_string(s.index) + ",\"hash\":\"" + quib::hash_hex(h) +
                              "\",\"resumed\":" + (run.resumed() ? "true" : "false") + "}";
    if (held) pc::page::report("held", frame);
    if (first_reported) return;
    first_reported = true;
    pc::page::report("first_frame", frame);
  };
  const int code = run.run();
  pc::page::report("end", "{\"code\":" + std::to_string(code) +
                              ",\"machine_ms\":" + std::to_string(run.machine().now() / pc::NS_PER_MS) + "}");
  return code;
}

int play(const PageOptions& options) {
  pc::WebHost web;
  quib::app::SnapshotMemory memory;
  // A snapshot holds sound already mixed: the runs with channels muted keep theirs
  // apart, for as long as the same channels are heard.
  std::optional<quib::app::SnapshotMemory> muted_memory;
  std::uint32_t muted_memory_hears = pc::ALL_VOICES_HEARD;
  quib::app::ShowMap map;
  std::optional<StartPoint> start = options.start_at;
  for (;;) {
    const std::uint32_t heard = pc::page::heard_channels();
    if (heard != pc::ALL_VOICES_HEARD && (!muted_memory || muted_memory_hears != heard)) {
      muted_memory.emplace(quib::app::SnapshotMemory::BUDGET / 4);
      muted_memory_hears = heard;
    }
    quib::app::SnapshotMemory& store = heard == pc::ALL_VOICES_HEARD ? memory : *muted_memory;
    try {
      const int code = play_once(web, options, start, heard, store, map);
      web.on_show = nullptr;
      web.tracker_feed = nullptr;
      web.show_end_screen();
      return code;
    } catch (const pc::SeekRequest& seek) {
      web.on_show = nullptr;  // it saw the ended run's variables
      web.tracker_feed = nullptr;
      start = map.target(seek);
      web.begin_again();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  PageOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string error;
    if (arg == "--no-sound") {
      options.sound = false;
    } else if (arg == "--test-hash") {
      options.test_hash = true;
    } else if (arg == "--test-shot" && i + 1 < argc) {
      options.test_shot_ms = std::stoll(argv[++i]);
    } else if (arg == "--start-at" && i + 1 < argc) {
      options.start_at = quib::app::parse_start_point(argv[++i], error);
      if (!options.start_at) {
        pc::page::status(error);
        return 2;
      }
    } else {
      pc::page::status("unknown page option " + std::string(arg));
      return 2;
    }
  }
  if (options.test_hash) return run_hashes();
  if (options.test_shot_ms) return run_shot(*options.test_shot_ms);
  return play(options);
}
