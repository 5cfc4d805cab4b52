/*
 * Walks the order list row by row, carrying speed and tick rate across patterns, and sums row
 * durations.
 */
#include "tools/composer/timing.h"

namespace composer {

std::vector<double> position_starts_ms(const Song& song) {
  std::vector<double> starts;
  int speed = 6;
  int ticks_per_second = 50;
  double now = 0.0;
  for (const std::uint8_t p : song.order) {
    starts.push_back(now);
    for (const Row& row : song.patterns[p]) {
      // Channels in order: a later channel's command wins.
      for (const Cell& c : row) {
        if (c.has_effect && c.effect == 0xF && c.param != 0) {
          if (c.param < 32) {
            speed = c.param;
          } else {
            // Integer division drops the fraction: 128 gives 256 / 5 = 51.
            ticks_per_second = 2 * c.param / 5;
          }
        }
      }
      // Added after all channels are read, so a change already times its own row.
      now += 1000.0 * speed / ticks_per_second;
    }
  }
  starts.push_back(now);
  return starts;
}

}  // namespace composer
