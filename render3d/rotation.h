// 2.14 fixed-point rotation and the linear depth-scaled projection.
#pragma once

#include <cstdint>

#include "core/exact_division.h"
#include "core/main_data.h"
#include "core/word16.h"

namespace quib {

// (a * b) >> 14 on the 32-bit product, arithmetic (rounds toward minus infinity),
// low 16 bits kept.
inline std::int16_t fix_mul(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>((static_cast<std::int32_t>(a) * b) >> 14);
}

struct Rotated {
  std::int16_t x, y, z;
};

struct Projected {
  std::int16_t sx, sy, depth;
};

// main_data.rotation_matrix from three angles (even byte offsets into sine_table, 0..1438).
void build_rotation(std::int16_t ax, std::int16_t ay, std::int16_t az);

// A point or normal turned by main_data.rotation_matrix. The subtractions stay
// subtractions of separately shifted products: negating an entry before the
// product would round the other way.
inline Rotated rotate_point(std::int16_t x, std::int16_t y, std::int16_t z) {
  const std::int16_t* m = main_data.rotation_matrix;
  Rotated r;
  r.x = add16(sub16(fix_mul(m[0], x), fix_mul(m[1], y)), fix_mul(m[2], z));
  r.y = sub16(add16(fix_mul(m[3], x), fix_mul(m[4], y)), fix_mul(m[5], z));
  r.z = add16(add16(fix_mul(m[6], x), fix_mul(m[7], y)), fix_mul(m[8], z));
  return r;
}

// Points taken a chunk at a time with their coordinates side by side (all x, then
// all y, then all z): loops over such columns compile to vector code, the 16-bit
// products exact as ever.
struct PointColumns {
  static constexpr int SIZE = 64;
  std::int16_t x[SIZE], y[SIZE], z[SIZE];
};
// Points first..first + n - 1 (n <= PointColumns::SIZE) of an array of 6-byte
// records (x, y, z).
void load_columns(const std::uint8_t* records, int first, int n, PointColumns& out);
// rotate_point for each of n points.
void rotate_columns(const PointColumns& in, int n, PointColumns& out);
// Points first..last a chunk of columns at a time: f(first point, count).
template <class F>
void for_column_chunks(int first, int last, const F& f) {
  for (int chunk = first; chunk <= last; chunk += PointColumns::SIZE)
    f(chunk, last - chunk + 1 < PointColumns::SIZE ? last - chunk + 1 : PointColumns::SIZE);
}

// Linear projection: scale (d - z) / (d - e); 1 at depth e, 0 at depth d, mirrored beyond.
Projected project_point(Rotated p, std::int16_t d, std::int16_t e, std::int16_t centre_x, std::int16_t centre_y);

// The same projection for a whole pass of points with one d, e and centre: the
// division by d - e is set up once.
class Projection {
 public:
  Projection(std::int16_t d, std::int16_t e, std::int16_t centre_x, std::int16_t centre_y)
      : d_(d), q_(sub16(d, e)), divisor_(q_ > 0 ? q_ : 1), centre_x_(centre_x), centre_y_(centre_y) {}

  // The same for n points at once, into out (x, y, depth): a loop the compiler
  // turns into vector code.
  void project_columns(const PointColumns& points, int n, PointColumns& out) const {
    if (q_ <= 0) {
      for (int k = 0; k < n; ++k) {
        const Projected p = (*this)({points.x[k], points.y[k], points.z[k]});
        out.x[k] = p.sx;
        out.y[k] = p.sy;
        out.z[k] = p.depth;
      }
      return;
    }
    for (int k = 0; k < n; ++k) {
      const std::int16_t depth = sub16(d_, points.z[k]);
      out.x[k] =
          add16(static_cast<std::int16_t>(divisor_.divide(static_cast<std::int32_t>(points.x[k]) * depth)), centre_x_);
      out.y[k] =
          add16(static_cast<std::int16_t>(divisor_.divide(static_cast<std::int32_t>(points.y[k]) * depth)), centre_y_);
      out.z[k] = points.z[k];
    }
  }

  Projected operator()(Rotated p) const {
    // No caller's d - e is 0 or below: such a pass goes the plain way, guard included.
    if (q_ <= 0) return project_point(p, d_, sub16(d_, q_), centre_x_, centre_y_);
    const std::int16_t k = sub16(d_, p.z);
    // 32-bit products (at most 2^30 in size), divided truncating toward zero.
    const auto qx = static_cast<std::int16_t>(divisor_.divide(static_cast<std::int32_t>(p.x) * k));
    const auto qy = static_cast<std::int16_t>(divisor_.divide(static_cast<std::int32_t>(p.y) * k));
    return {add16(qx, centre_x_), add16(qy, centre_y_), p.z};
  }

 private:
  std::int16_t d_, q_;
  ExactDivisor divisor_;
  std::int16_t centre_x_, centre_y_;
};

// The once-per-frame angle wrap: above 1438, subtract 1438 (one entry short of a
// full turn, so the angle steps back half a degree at each wrap; intended).
inline std::int16_t wrap_angle(std::int16_t angle) {
  return angle > 1438 ? static_cast<std::int16_t>(angle - 1438) : angle;
}

}  // namespace quib
