// The whole show's hashes, as tests/expected/hashes.txt gives them for the desktop
// build: every snapshot's pixels and DAC one after the other, and the chip's raw
// output at its own frame rate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/fnv1a.h"
#include "pc/gf1.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace quib::web {

class HashingHost : public pc::Host {
 public:
  bool wants_frames() const override { return true; }
  void frame(const pc::Snapshot& s) override {
    frames_ = fnv1a(s.dac.data(), s.dac.size(), fnv1a(s.pixels.data(), s.pixels.size(), frames_));
    ++retraces_;
  }
  void paced(pc::Machine& machine, pc::machine_ns) override {
    take_chip_output(machine);
    if (after_wait) after_wait();
  }
  void print(std::string_view text) override { printed_.append(text); }

  // The chip's output up to now; called once more after the run, for its last frames.
  void take_chip_output(pc::Machine& machine) {
    pc::Gf1* card = machine.gf1();
    if (card == nullptr) return;
    card->advance(machine.now());
    output_.clear();
    card->take_output(output_);
    chip_ = fnv1a(output_.data(), output_.size() * sizeof output_[0], chip_);
  }

  long long retraces() const { return retraces_; }
  std::string frames_hex() const { return hash_hex(frames_); }
  std::string chip_hex() const { return hash_hex(chip_); }
  const std::string& printed() const { return printed_; }

  // At the end of every retrace wait (a page yields to the browser here).
  std::function<void()> after_wait;

 private:
  std::uint64_t frames_ = FNV1A_OFFSET;
  std::uint64_t chip_ = FNV1A_OFFSET;
  long long retraces_ = 0;
  std::string printed_;
  std::vector<std::int16_t> output_;
};

}  // namespace quib::web
