#include "render3d/rotation.h"

#include "core/main_data.h"
#include "core/tables.h"
#include "core/word16.h"
#include "render3d/meshes.h"

namespace quib {

namespace {

constexpr int ENTRIES_PER_TURN = 720;  // half a degree each
constexpr int COSINE_OFFSET = 180;     // cos(a) is the entry a quarter turn further on

// Entry a / 2 of the sine table for an angle a (an even byte offset, 0..1438 at
// every lookup). A deliberate guard: an angle outside that range is brought into
// one turn first, so it can never read past the table's 900 entries; for angles in
// range the index is unchanged.
int sine_index(std::int16_t angle) {
  int entry = (angle >> 1) % ENTRIES_PER_TURN;
  if (entry < 0) entry += ENTRIES_PER_TURN;
  return entry;
}

std::int16_t sine_of(std::int16_t angle) { return sine_table[sine_index(angle)]; }
std::int16_t cosine_of(std::int16_t angle) { return sine_table[sine_index(angle) + COSINE_OFFSET]; }

}  // namespace

void build_rotation(std::int16_t ax, std::int16_t ay, std::int16_t az) {
  const std::int16_t sa = sine_of(ax), ca = cosine_of(ax);
  const std::int16_t sb = sine_of(ay), cb = cosine_of(ay);
  const std::int16_t sc = sine_of(az), cc = cosine_of(az);
  // Nested products innermost first, each shifted on its own.
  const std::int16_t sa_sb = fix_mul(sa, sb);
  const std::int16_t ca_sb = fix_mul(ca, sb);
  std::int16_t* m = main_data.rotation_matrix;
  // m01 and m12 hold the magnitudes of the terms rotate_point subtracts.
  m[0] = fix_mul(cb, cc);
  m[1] = fix_mul(cb, sc);
  m[2] = sb;
  m[3] = add16(fix_mul(sa_sb, cc), fix_mul(ca, sc));
  m[4] = sub16(fix_mul(ca, cc), fix_mul(sa_sb, sc));
  m[5] = fix_mul(sa, cb);
  m[6] = sub16(fix_mul(sa, sc), fix_mul(ca_sb, cc));
  m[7] = add16(fix_mul(ca_sb, sc), fix_mul(sa, cc));
  m[8] = fix_mul(ca, cb);
}

void load_columns(const std::uint8_t* records, int first, int n, PointColumns& out) {
  const std::uint8_t* record = records + 6 * first;
  for (int k = 0; k < n; ++k, record += 6) {
    out.x[k] = load_word(record);
    out.y[k] = load_word(record + 2);
    out.z[k] = load_word(record + 4);
  }
}

void rotate_columns(const PointColumns& in, int n, PointColumns& out) {
  const std::int16_t* m = main_data.rotation_matrix;
  const std::int16_t m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
  for (int k = 0; k < n; ++k) {
    const std::int16_t x = in.x[k], y = in.y[k], z = in.z[k];
    out.x[k] = add16(sub16(fix_mul(m0, x), fix_mul(m1, y)), fix_mul(m2, z));
    out.y[k] = sub16(add16(fix_mul(m3, x), fix_mul(m4, y)), fix_mul(m5, z));
    out.z[k] = add16(add16(fix_mul(m6, x), fix_mul(m7, y)), fix_mul(m8, z));
  }
}

Projected project_point(Rotated p, std::int16_t d, std::int16_t e, std::int16_t centre_x, std::int16_t centre_y) {
  // The scale (d - z) / (d - e) is linear in depth: 1 at depth e, 0 at depth d and
  // negative beyond, where points are mirrored through the centre (intended).
  const std::int16_t k = sub16(d, p.z);
  const std::int16_t q = sub16(d, e);
  Projected s;
  s.depth = p.z;
  if (q == 0) {
    // A deliberate guard: no caller has e equal to d; rather than divide by zero the
    // point lands on the centre.
    s.sx = centre_x;
    s.sy = centre_y;
    return s;
  }
  // 32-bit products, signed division truncating toward zero, 16-bit quotients.
  const auto qx = static_cast<std::int16_t>(static_cast<std::int32_t>(p.x) * k / q);
  const auto qy = static_cast<std::int16_t>(static_cast<std::int32_t>(p.y) * k / q);
  s.sx = add16(qx, centre_x);
  s.sy = add16(qy, centre_y);
  return s;
}

}  // namespace quib
