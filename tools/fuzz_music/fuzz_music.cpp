// Fuzzes the module loader and the sequencer: the input is the module (placed in
// the image after its 367 zero bytes, as the program carries it), loaded and
// played for 3,000 ticks, the first 300 each followed by both card phases. A module is
// data: whatever its bytes, nothing may read or write outside the image, the
// pattern block, the order table or the tables.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/main_data.h"
#include "music/music.h"
#include "music/music_data.h"
#include "music/sequencer.h"
#include "music/voice_phases.h"
#include "pc/machine.h"

namespace quib {
// The main program's saved keyboard vector (core/main_data.cpp is not linked here).
pc::interrupt_handler saved_keyboard_vector = nullptr;
}  // namespace quib

namespace {
class QuietHost : public pc::Host {
 public:
  void print(std::string_view) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietHost host;
  pc::Machine machine(host, pc::MachineConfig{.gf1_base = 0x220});
  quib::music_reset_data();
  std::memset(quib::module_image, 0, quib::MODULE_IMAGE_BYTES);
  const std::size_t room = quib::MODULE_IMAGE_BYTES - quib::MODULE_START;
  std::memcpy(quib::module_image + quib::MODULE_START, data, size < room ? size : room);
  pc::dos_resize_memory(0x7000);
  try {
    quib::music_init();
    quib::music_rewind();
    // The upload (five port accesses a sample byte) would take most of the time and
    // touches nothing but the card: the card is hidden from the loader only.
    quib::music_data.gus_missing = 1;
    quib::music_load();
    quib::music_data.gus_missing = 0;
  } catch (const pc::ProgramExit&) {
    return 0;  // too many patterns for DOS: "out of conventional memory."
  }
  // The pattern block lies inside the emulated DOS arena, where the address
  // sanitizer sees no border: check instead that every row read ends in the block.
  int highest = 0;
  for (std::uint8_t pattern : quib::music_data.order_table) highest = pattern > highest ? pattern : highest;
  const std::uint32_t pattern_bytes = static_cast<std::uint32_t>(highest + 1) * 256u * quib::music_data.channel_count;
  for (int tick = 0; tick < 3000; ++tick) {
    quib::sequencer_tick();
    if (quib::music_data.row_pointer > pattern_bytes) __builtin_trap();
    if (tick < 300) {  // the card phases cost most of the time; later ticks find nothing new there
      quib::ramp_down_phase();
      quib::voice_update_phase();
    }
  }
  quib::music_free();
  return 0;
}
