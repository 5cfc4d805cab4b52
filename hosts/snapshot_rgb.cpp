/*
 * Turns a snapshot's pixel values into packed RGB by converting the DAC once into a table, then
 * looking each pixel up in it.
 */
#include "hosts/snapshot_rgb.h"

#include <cstring>

namespace pc {

RgbPalette snapshot_palette(const Snapshot& snapshot) {
  RgbPalette palette{};
  // The table starts zeroed, so returning it here makes every pixel value black.
  if (snapshot.text_mode) return palette;
  for (std::size_t i = 0; i < palette.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) palette[i][k] = dac_to_8bit(snapshot.dac[i * 3 + k]);
  return palette;
}

std::vector<std::uint8_t> snapshot_rgb(const Snapshot& snapshot) {
  const RgbPalette palette = snapshot_palette(snapshot);
  std::vector<std::uint8_t> rgb(snapshot.pixels.size() * 3);
  for (std::size_t p = 0; p < snapshot.pixels.size(); ++p)
    std::memcpy(&rgb[p * 3], palette[snapshot.pixels[p]].data(), 3);
  return rgb;
}

}  // namespace pc
