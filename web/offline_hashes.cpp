// The whole show in the browser build, as fast as it runs, in node: prints its
// frame and chip hashes, for comparison with tests/expected/hashes.txt.
#include <cstdio>

#include "pc/machine.h"
#include "program/startup.h"
#include "web/show_hashes.h"

int main() {
  quib::web::HashingHost host;
  pc::Machine machine(host, pc::MachineConfig{0x220, false});
  const int code = machine.run(&quib::program_entry);
  host.take_chip_output(machine);
  std::printf("retraces %lld\nall_frames %s\nchip %s\n", host.retraces(), host.frames_hex().c_str(),
              host.chip_hex().c_str());
  std::fputs(host.printed().c_str(), stderr);
  return code;
}
