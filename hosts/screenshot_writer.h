// The live window's screenshots (F12), written beside the show: scaling and
// compressing take longer than a frame, so neither the picture nor the sound waits
// for them. One at a time: the next waits for the one before.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "pc/host.h"

namespace pc {

class ScreenshotWriter {
 public:
  ScreenshotWriter() = default;
  // Waits for the last one.
  ~ScreenshotWriter();
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  // Writes `snapshot` to the next free name in the current folder; `tell` is given
  // the line for the viewer (on the writer's thread), which also goes to the terminal.
  void save(const Snapshot& snapshot, std::function<void(std::string)> tell);

 private:
  std::thread writer_;
};

}  // namespace pc
