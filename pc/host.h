// What connects the emulated PC to the world: a window with sound, an offline
// renderer, or a test script. Hosts sit below the devices; the program never sees them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/machine_time.h"

namespace pc {

class Machine;

// What the monitor shows at the start of a vertical retrace.
struct Snapshot {
  std::int64_t index = 0;  // retrace number since power-on
  machine_ns time = 0;
  bool text_mode = true;
  std::array<std::uint8_t, 64000> pixels{};
  std::array<std::uint8_t, 768> dac{};  // 6-bit components
};

class Host {
 public:
  virtual ~Host() = default;

  // Whether the host looks at retrace snapshots at all (saves the copies if not).
  virtual bool wants_frames() const { return false; }
  virtual void frame(const Snapshot& /*snapshot*/) {}

  // A wait is about to let machine time pass from `now` to the next retrace edge: a
  // host that has fallen behind real time returns a later time, to which the machine
  // catches up first (running every missed interrupt) before it waits for the edge.
  virtual machine_ns catch_up_time(machine_ns now) { return now; }
  // Machine time has advanced to `now` at the end of a wait: a live host sleeps
  // here until the world has caught up, takes the sound, and delivers input.
  virtual void paced(Machine& /*machine*/, machine_ns /*now*/) {}

  // DOS function 09h: text for the terminal.
  virtual void print(std::string_view text);
};

}  // namespace pc
