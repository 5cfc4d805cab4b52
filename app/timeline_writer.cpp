/*
 * Writes the show's events as lines of JSON while the program runs. Scene lines are written as the
 * watch reports them; order and sync lines come from comparing the music position after each timer
 * interrupt with the last one written. Events that arrive while the output is not open are
 * dropped, so open comes before the run, and finish comes last to add the end line and commit the
 * file.
 */
#include "app/timeline_writer.h"

#include <cstring>
#include <string>

#include "program/show_events.h"

namespace quib::app {

bool TimelineWriter::open(const std::string& name, std::string& error) {
  if (!file_.open(name, error)) return false;
  // A reader at a pipe follows the show a line at a time.
  if (file_.target().direct()) std::setvbuf(file_.stream(), nullptr, _IOLBF, 0);
  return true;
}

void TimelineWriter::attach(pc::Machine& machine, ShowWatch& watch) {
  machine_ = &machine;
  // The callbacks keep `this`, so the writer must stay at its address for as long as the watch can
  // call them.
  watch.on_scene([this](int scene) { scene_started(scene); });
  watch.on_timer_interrupt([this] { after_interrupt(); });
}

// Counted from 0: with one retrace begun, the frame is 0.
std::int64_t TimelineWriter::frame_number() const { return pc::Vga::retraces_begun(machine_->now()) - 1; }
std::int64_t TimelineWriter::t_ms() const { return machine_->now() / pc::NS_PER_MS; }

namespace {
// The song position playing, counted from 0 as the order list and --start-at
// order:N count it: song_order names the next one. Before the first, none.
std::string position_playing(const MusicPosition& at) {
  // Goes into the JSON without quotes, as a number or a bare null: song_order 5 gives 4.
  return at.song_order == 0 ? "null" : std::to_string(at.song_order - 1);
}
}  // namespace

void TimelineWriter::line(const char* text) { file_.write(text, std::strlen(text)); }

void TimelineWriter::scene_started(int scene) {
  if (machine_ == nullptr || !file_.is_open()) return;
  const MusicPosition at = music_position();
  char text[200];
  std::snprintf(text, sizeof text,
                "{\"event\":\"scene\",\"scene\":%d,\"frame\":%lld,\"t_ms\":%lld,\"position\":%s,\"song_order\":%u,"
                "\"song_row\":%u}\n",
                scene, static_cast<long long>(frame_number()), static_cast<long long>(t_ms()),
                position_playing(at).c_str(), unsigned{at.song_order}, unsigned{at.song_row});
  line(text);
}

void TimelineWriter::after_interrupt() {
  if (!file_.is_open()) return;
  const MusicPosition at = music_position();
  char text[200];
  // last_order_ starts at 0, so nothing is written until the first position begins and song_order
  // becomes 1.
  if (at.song_order != last_order_) {
    last_order_ = at.song_order;
    std::snprintf(text, sizeof text,
                  "{\"event\":\"order\",\"t_ms\":%lld,\"position\":%s,\"song_order\":%u,\"song_row\":%u}\n",
                  static_cast<long long>(t_ms()), position_playing(at).c_str(), unsigned{at.song_order},
                  unsigned{at.song_row});
    line(text);
  }
  // Compared separately from the order, so one interrupt can write both lines, order first. A
  // value that changes and returns between two interrupts leaves no line.
  if (at.sync_byte != last_sync_) {
    last_sync_ = at.sync_byte;
    std::snprintf(
        text, sizeof text,
        "{\"event\":\"sync\",\"t_ms\":%lld,\"value\":%u,\"position\":%s,\"song_order\":%u,\"song_row\":%u}\n",
        static_cast<long long>(t_ms()), unsigned{at.sync_byte}, position_playing(at).c_str(), unsigned{at.song_order},
        unsigned{at.song_row});
    line(text);
  }
}

bool TimelineWriter::finish(pc::Machine& machine, std::string& error) {
  // Set here too, since the frame number and time below read machine_, which is null if attach was
  // not called.
  machine_ = &machine;
  char text[160];
  std::snprintf(text, sizeof text, "{\"event\":\"end\",\"frames\":%lld,\"t_ms\":%lld}\n",
                static_cast<long long>(frame_number()), static_cast<long long>(t_ms()));
  line(text);
  return file_.commit(error);
}

}  // namespace quib::app
