// Small modules built in the tests, and a fresh emulated PC to load them on.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hosts/scripted_host.h"
#include "music/music.h"
#include "music/music_data.h"
#include "pc/machine.h"

namespace quib::test {

// The four bytes of a pattern cell.
inline std::array<std::uint8_t, 4> cell(int sample, int period, int effect = 0, int parameter = 0) {
  return {static_cast<std::uint8_t>((sample & 0xF0) | ((period >> 8) & 0x0F)), static_cast<std::uint8_t>(period & 0xFF),
          static_cast<std::uint8_t>(((sample & 0x0F) << 4) | (effect & 0x0F)), static_cast<std::uint8_t>(parameter)};
}

struct TestSample {
  std::uint16_t words = 0;  // length in words, as stored
  std::uint8_t finetune = 0;
  std::uint8_t volume = 64;
  std::uint16_t loop_start = 0;   // as stored (words in the 31-sample layout, bytes in the 15-sample one)
  std::uint16_t loop_length = 0;  // as stored
  std::uint8_t fill = 0;          // body bytes are fill, fill + 1, ...
};

// A module as a .mod file. An empty signature gives the 15-sample layout.
struct ModuleSpec {
  std::string signature = "M.K.";
  int channels = 4;
  std::uint8_t song_length = 1;
  std::uint8_t restart_position = 127;
  std::array<std::uint8_t, 128> orders{};
  std::vector<std::vector<std::uint8_t>> patterns;  // channels x 256 bytes each
  std::vector<TestSample> samples;                  // records 1.. (the rest are empty)

  explicit ModuleSpec(int channel_count = 4, std::string sig = "M.K.")
      : signature(std::move(sig)), channels(channel_count) {}

  // Pattern p, created (all empty) on first use.
  std::vector<std::uint8_t>& pattern(int p) {
    while (static_cast<int>(patterns.size()) <= p)
      patterns.emplace_back(static_cast<std::size_t>(channels * 256), std::uint8_t{0});
    return patterns[static_cast<std::size_t>(p)];
  }
  void set(int p, int row, int channel, std::array<std::uint8_t, 4> c) {
    std::memcpy(pattern(p).data() + (row * channels + channel) * 4, c.data(), 4);
  }

  std::vector<std::uint8_t> bytes() const {
    const bool long_layout = !signature.empty();
    const int records = long_layout ? 31 : 15;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(20 + records * 30), 0);
    for (std::size_t i = 0; i < samples.size() && static_cast<int>(i) < records; ++i) {
      std::uint8_t* r = out.data() + 20 + i * 30;
      const TestSample& s = samples[i];
      r[22] = static_cast<std::uint8_t>(s.words >> 8);
      r[23] = static_cast<std::uint8_t>(s.words);
      r[24] = s.finetune;
      r[25] = s.volume;
      r[26] = static_cast<std::uint8_t>(s.loop_start >> 8);
      r[27] = static_cast<std::uint8_t>(s.loop_start);
      r[28] = static_cast<std::uint8_t>(s.loop_length >> 8);
      r[29] = static_cast<std::uint8_t>(s.loop_length);
    }
    out.push_back(song_length);
    out.push_back(restart_position);
    out.insert(out.end(), orders.begin(), orders.end());
    if (long_layout) out.insert(out.end(), signature.begin(), signature.begin() + 4);
    int highest = 0;
    for (std::uint8_t o : orders) highest = o > highest ? o : highest;
    for (int p = 0; p <= highest; ++p) {
      if (p < static_cast<int>(patterns.size())) {
        out.insert(out.end(), patterns[static_cast<std::size_t>(p)].begin(),
                   patterns[static_cast<std::size_t>(p)].end());
      } else {
        out.insert(out.end(), static_cast<std::size_t>(channels * 256), std::uint8_t{0});
      }
    }
    for (const TestSample& s : samples)
      for (int i = 0; i < 2 * s.words; ++i) out.push_back(static_cast<std::uint8_t>(s.fill + i));
    return out;
  }
};

// Puts `module` into the image as the program carries its module: 367 zero bytes first.
inline void install_module(const std::vector<std::uint8_t>& module) {
  std::memset(module_image, 0, MODULE_IMAGE_BYTES);
  const std::size_t n =
      module.size() < MODULE_IMAGE_BYTES - MODULE_START ? module.size() : MODULE_IMAGE_BYTES - MODULE_START;
  std::memcpy(module_image + MODULE_START, module.data(), n);
}

// A fresh PC with its program block resized as start-up leaves it, and a fresh player.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override { music_reset_data(); }

  pc::Machine& boot(std::uint16_t gf1_base = 0) {
    machine.reset();
    machine = std::make_unique<pc::Machine>(host, pc::MachineConfig{.gf1_base = gf1_base});
    pc::dos_resize_memory(0x7000);
    return *machine;
  }

  // Start-up's three calls before music_start, with `module` in the image.
  void load(const ModuleSpec& module, std::uint16_t gf1_base = 0) {
    if (!machine) boot(gf1_base);
    install_module(module.bytes());
    music_init();
    music_rewind();
    music_load();
  }

  // Lets the machine run for `ms` milliseconds of machine time.
  void run_ms(std::int64_t ms) { machine->advance_to(machine->now() + ms * pc::NS_PER_MS); }

  pc::ScriptedHost host;
  std::unique_ptr<pc::Machine> machine;
};

}  // namespace quib::test
