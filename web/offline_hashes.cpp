// The whole show in the browser build, as fast as it runs, for tests: prints the
// hash of every frame one after the other (pixels, then the DAC) and of the chip's
// raw output, as tests/expected/hashes.txt gives them for the desktop build.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gf1.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "program/startup.h"
#include "tests/support/fnv1a.h"

namespace {

using quib::fnv1a;
using quib::FNV1A_OFFSET;

class HashingHost : public pc::Host {
 public:
  bool wants_frames() const override { return true; }
  void frame(const pc::Snapshot& s) override {
    frames = fnv1a(s.dac.data(), s.dac.size(), fnv1a(s.pixels.data(), s.pixels.size(), frames));
    ++retraces;
  }
  void paced(pc::Machine& machine, pc::machine_ns) override { take_chip_output(machine); }
  void print(std::string_view text) override { printed.append(text); }

  void take_chip_output(pc::Machine& machine) {
    pc::Gf1* card = machine.gf1();
    if (card == nullptr) return;
    card->advance(machine.now());
    output.clear();
    card->take_output(output);
    chip = fnv1a(output.data(), output.size() * sizeof output[0], chip);
  }

  std::uint64_t frames = FNV1A_OFFSET;
  std::uint64_t chip = FNV1A_OFFSET;
  long long retraces = 0;
  std::string printed;
  std::vector<std::int16_t> output;
};

}  // namespace

int main() {
  HashingHost host;
  pc::Machine machine(host, pc::MachineConfig{0x220, false});
  const int code = machine.run(&quib::program_entry);
  host.take_chip_output(machine);
  std::printf("retraces %lld\nall_frames %016" PRIx64 "\nchip %016" PRIx64 "\n", host.retraces, host.frames, host.chip);
  std::fputs(host.printed.c_str(), stderr);
  return code;
}
