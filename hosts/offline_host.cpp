#include "hosts/offline_host.h"

#include <cstdio>

#include "hosts/png_writer.h"
#include "hosts/snapshot_rgb.h"
#include "pc/machine.h"

namespace pc {

OfflineHost::OfflineHost(Options options) : options_(std::move(options)), line_out_(options_.volume_db) {
  if (options_.every < 1) options_.every = 1;
}

void OfflineHost::frame(const Snapshot& snapshot) {
  ++frames_seen_;
  if (on_frame) on_frame(snapshot);
  if (options_.frames_dir.empty()) return;
  // Frame 0 is what the screen shows from power-on to the first retrace, which
  // takes no snapshot: the blank text screen. A run that joins later never saw it.
  if (frames_seen_ == 1 && snapshot.index == 1) save_frame(Snapshot{});
  if (snapshot.index % options_.every == 0) save_frame(snapshot);
}

void OfflineHost::save_frame(const Snapshot& snapshot) {
  if (!error_.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(snapshot.index));
  const auto rgb = snapshot_rgb(snapshot);
  write_png(options_.frames_dir + name, rgb.data(), 320, 200, error_);
}

void OfflineHost::paced(Machine& machine, machine_ns /*now*/) {
  if (options_.collect_sound) collect(machine);
  if (on_paced) on_paced(machine);
  // What nobody took would pile up for the whole show.
  if (!options_.collect_sound && machine.gf1() != nullptr) machine.gf1()->drop_output();
}

void OfflineHost::print(std::string_view text) {
  if (!options_.show_printed) return;
  if (before_print) before_print();
  Host::print(text);
}

void OfflineHost::collect(Machine& machine) {
  Gf1* card = machine.gf1();
  if (card == nullptr) return;
  card->advance(machine.now());
  chip_sound_.clear();
  card->take_output(chip_sound_);
  if (chip_sound_.empty()) return;
  line_out_.apply(chip_sound_);
  resampler_.push(chip_sound_, card->run(), sound_);
}

void OfflineHost::finish_sound(Machine& machine) {
  collect(machine);
  resampler_.flush(sound_);
}

}  // namespace pc
