// Signed division that truncates toward zero, by a divisor that stays the same for
// many numerators (one projection pass): a multiplication and a shift instead of a
// division, with the same quotient for every numerator of magnitude below 2^31.
//
// With l = ceil(log2 d) and m = ceil(2^(31 + l) / d), m x d exceeds 2^(31 + l) by
// less than d <= 2^l, so floor(n / d) = floor(n x m / 2^(31 + l)) for 0 <= n < 2^31
// (Granlund and Montgomery, "Division by invariant integers using multiplication").
// m < 2^32, so the product fits 64 bits.
#pragma once

#include <cstdint>

namespace quib {

class ExactDivisor {
 public:
  // d >= 1.
  explicit ExactDivisor(std::int32_t d) {
    int l = 0;
    while ((std::uint64_t{1} << l) < static_cast<std::uint64_t>(d)) ++l;
    shift_ = 31 + l;
    multiplier_ = static_cast<std::uint32_t>(((std::uint64_t{1} << shift_) + static_cast<std::uint64_t>(d) - 1) /
                                             static_cast<std::uint64_t>(d));
  }

  // n / d truncated toward zero, for |n| < 2^31. The product is 32 x 32 bits, which
  // vector code has.
  std::int32_t divide(std::int32_t n) const {
    const std::int32_t sign = n >> 31;  // 0 or -1
    const auto magnitude = static_cast<std::uint32_t>((n ^ sign) - sign);
    const auto q = static_cast<std::int32_t>((static_cast<std::uint64_t>(magnitude) * multiplier_) >> shift_);
    return (q ^ sign) - sign;
  }

 private:
  std::uint32_t multiplier_;
  int shift_;
};

}  // namespace quib
