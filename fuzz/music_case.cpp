#include "fuzz/music_case.h"

#include <cstring>
#include <string_view>

#include "music/music.h"
#include "music/music_data.h"
#include "music/sequencer.h"
#include "music/voice_phases.h"
#include "pc/machine.h"

namespace quib::fuzz {

namespace {
class QuietHost : public pc::Host {
 public:
  void print(std::string_view) override {}
};
}  // namespace

bool run_music_case(const std::uint8_t* data, std::size_t size) {
  QuietHost host;
  pc::Machine machine(host, pc::MachineConfig{.gf1_base = 0x220});
  music_reset_data();
  std::memset(module_image, 0, MODULE_IMAGE_BYTES);
  const std::size_t room = MODULE_IMAGE_BYTES - MODULE_START;
  if (size > 0) std::memcpy(module_image + MODULE_START, data, size < room ? size : room);
  pc::dos_resize_memory(0x7000);
  try {
    music_init();
    music_rewind();
    // The upload (five port accesses a sample byte) would take most of the time and
    // touches nothing but the card: the card is hidden from the loader only.
    music_data.gus_missing = 1;
    music_load();
    music_data.gus_missing = 0;
  } catch (const pc::ProgramExit&) {
    return true;  // too many patterns for DOS: "out of conventional memory."
  }
  int highest = 0;
  for (std::uint8_t pattern : music_data.order_table) highest = pattern > highest ? pattern : highest;
  const std::uint32_t pattern_bytes = static_cast<std::uint32_t>(highest + 1) * 256u * music_data.channel_count;
  bool inside = true;
  for (int tick = 0; tick < 3000 && inside; ++tick) {
    sequencer_tick();
    inside = music_data.row_pointer <= pattern_bytes;
    if (tick < 300) {  // the card phases cost most of the time; later ticks find nothing new there
      ramp_down_phase();
      voice_update_phase();
    }
  }
  music_free();
  return inside;
}

}  // namespace quib::fuzz
