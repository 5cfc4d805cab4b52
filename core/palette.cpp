#include "core/palette.h"

#include <algorithm>

#include "core/main_data.h"
#include "core/vga_output.h"
#include "platform/platform.h"

namespace quib {

void build_startup_palette() {
  auto& dac = main_data.dac_buffer;
  std::fill(dac.begin(), dac.end(), std::uint8_t{0});
  // DAC entry c shows ramp colour c - 5, for c = 10..48 (117 bytes).
  std::copy(ramp_palette.begin() + 5 * 3, ramp_palette.begin() + 44 * 3, dac.begin() + 10 * 3);
  upload_palette(dac.data());
}

void load_ramp_palette() {
  pc::out8(DAC_WRITE_INDEX, 0);
  for (std::uint8_t v : ramp_palette) pc::out8(DAC_DATA, v);
  for (int i = 0; i < 480; ++i) pc::out8(DAC_DATA, 0);
}

}  // namespace quib
