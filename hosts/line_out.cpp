#include "hosts/line_out.h"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

constexpr std::int32_t UNITY_Q12 = 4096;
constexpr std::int32_t CARD_GAIN_Q12 = 2 * UNITY_Q12;

}  // namespace

LineOut::LineOut(double trim_db) {
  // No trim keeps the card's gain exact, whatever pow makes of 10^0.
  gain_q12_ = trim_db == 0.0 ? CARD_GAIN_Q12
                             : static_cast<std::int32_t>(std::lround(CARD_GAIN_Q12 * std::pow(10.0, trim_db / 20.0)));
}

void LineOut::apply(std::vector<std::int16_t>& samples) const {
  // +12 dB on a full-scale sample is 32768 x 32,690 < 2^31: the product fits.
  for (std::int16_t& s : samples) {
    const std::int32_t amplified = (s * gain_q12_ + UNITY_Q12 / 2) >> 12;
    s = static_cast<std::int16_t>(std::clamp<std::int32_t>(amplified, -32768, 32767));
  }
}

}  // namespace pc
