// The --timeline output: one JSON object a line for each scene start, each change of
// sync_byte and of song_order seen after a timer interrupt, and the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/show_watch.h"
#include "hosts/output_file.h"
#include "pc/machine.h"

namespace quib::app {

class TimelineWriter {
 public:
  // Opens the output (see output_file.h); returns false with a one-line error.
  bool open(const std::string& name, std::string& error);
  // Starts watching the machine and the program.
  void attach(pc::Machine& machine, ShowWatch& watch);
  // A write has failed already (a full disk, a closed pipe).
  bool failed() const { return file_.failed(); }
  // Writes the end event and completes the output.
  bool finish(pc::Machine& machine, std::string& error);

 private:
  void scene_started(int scene);
  void after_interrupt();
  void line(const char* text);
  std::int64_t frame_number() const;
  std::int64_t t_ms() const;

  pc::OutputFile file_;
  pc::Machine* machine_ = nullptr;
  std::uint8_t last_sync_ = 0;
  std::uint16_t last_order_ = 0;
};

}  // namespace quib::app
