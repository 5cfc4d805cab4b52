// The host for tests: nothing happens but what the test scripts. It records what
// the program prints and every retrace snapshot it is asked to keep.
#pragma once

#include <functional>
#include <string>

#include "pc/host.h"

namespace pc {

class ScriptedHost : public Host {
 public:
  bool wants_frames() const override { return static_cast<bool>(on_frame); }
  void frame(const Snapshot& snapshot) override {
    if (on_frame) on_frame(snapshot);
  }
  void print(std::string_view text) override { printed.append(text); }

  std::string printed;
  std::function<void(const Snapshot&)> on_frame;
};

}  // namespace pc
