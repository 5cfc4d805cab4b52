#include "hosts/snapshot_rgb.h"

namespace pc {

std::vector<std::uint8_t> snapshot_rgb(const Snapshot& snapshot) {
  std::vector<std::uint8_t> rgb(64000 * 3, 0);
  if (snapshot.text_mode) return rgb;
  for (int i = 0; i < 64000; ++i) {
    const int entry = snapshot.pixels[static_cast<std::size_t>(i)] * 3;
    for (int k = 0; k < 3; ++k)
      rgb[static_cast<std::size_t>(i * 3 + k)] = dac_to_8bit(snapshot.dac[static_cast<std::size_t>(entry + k)]);
  }
  return rgb;
}

}  // namespace pc
