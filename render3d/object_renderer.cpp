#include "render3d/object_renderer.h"

#include <algorithm>
#include <utility>

#include "core/main_data.h"
#include "core/word16.h"
#include "render3d/meshes.h"
#include "render3d/polygon_fill.h"
#include "render3d/rotation.h"
#include "sharing/work_share.h"

namespace quib {

ScreenPoint screen_points[MAX_VERTICES];
NormalCoords normal_coords[MAX_VERTICES];
std::int16_t depth_key[MAX_FACES];
std::uint16_t face_order[MAX_FACES];
DrawnPolygon drawn_polygons[MAX_FACES];

namespace {

// Depth at which the object's projection scale is 0.
constexpr std::int16_t OBJECT_D = 420;

// Vertices per share of the vertex loop (a projection and a normal each): about a
// microsecond of work.
constexpr int VERTICES_PER_BAND = 48;

// A corner value is 6 x vertex index: the byte offset of the vertex's 6-byte record,
// and so, divided by 6, the index of its per-frame results.
int vertex_of(std::uint16_t corner) { return corner / 6; }

// Texture coordinates from the rotated normal: u = X + 64 is the column, v = Y + 128
// is twice the row, so the object reflects the middle half of the texture's height.
Corner corner_of(std::uint16_t corner) {
  const int i = vertex_of(corner);
  const ScreenPoint& p = screen_points[i];
  const NormalCoords& n = normal_coords[i];
  return {p.sx, p.sy, static_cast<std::int16_t>(n.first + 64), static_cast<std::int16_t>(n.second + 128)};
}

}  // namespace

namespace {

// A face number with its key in the upper half: the sort below moves one word per
// swap and reads the key without going through face_order.
using KeyedFace = std::int32_t;
std::int16_t key_of(KeyedFace e) { return static_cast<std::int16_t>(e >> 16); }

KeyedFace keyed_faces[MAX_FACES];

struct KeyedRange {
  int lo, hi;
};

// The sub-ranges one partition step leaves to sort, in order (none, one or two).
struct SubRanges {
  int count = 0;
  int lo[2], hi[2];
  void add(int l, int h) {
    lo[count] = l;
    hi[count] = h;
    ++count;
  }
};

inline SubRanges partition_keyed(int lo, int hi) {
  // Hoare's partition on face numbers, largest key first. Keys equal to the pivot
  // stop both scans, so runs of equal keys are split; the order that leaves is the
  // drawing order (intended, as are the recursion bounds below).
  // A key above the pivot is a word above (pivot << 16) | 0xFFFF, and a key below
  // it a word below pivot << 16: the face number fills the low half.
  KeyedFace* const e = keyed_faces;
  const auto pivot_high = static_cast<std::uint32_t>(static_cast<std::uint16_t>(key_of(e[(lo + hi) / 2]))) << 16;
  const auto above = static_cast<KeyedFace>(pivot_high | 0xFFFF);
  const auto below = static_cast<KeyedFace>(pivot_high);
  int i = lo;
  int j = hi;
  do {
    while (e[i] > above) ++i;
    while (e[j] < below) --j;
    if (i <= j) {
      std::swap(e[i], e[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  SubRanges next;
  if (lo < j) {
    next.add(lo, j);
    // The right part starts at j + 1 even when i = j + 2: the middle element takes
    // part in the right-hand sort again.
    if (j < hi) next.add(j + 1, hi);
  } else if (lo < hi) {
    next.add(i, hi);
  }
  return next;
}

// The recursion of the sort, with a list of ranges still to sort in place of the
// calls (the ranges are disjoint, so the order they are taken in changes nothing).
// A range of one word or none is left as it is (its partition swaps nothing and
// leaves nothing to sort), and one of two words is swapped exactly when its partition
// swaps it: when the second key is not below the first, equal keys included.
void sort_keyed(int lo, int hi) {
  static thread_local KeyedRange pending[MAX_FACES + 1];  // disjoint ranges, and at most one empty
  int count = 0;
  pending[count++] = {lo, hi};
  while (count > 0) {
    const KeyedRange r = pending[--count];
    if (r.hi - r.lo < 1) continue;
    if (r.hi - r.lo == 1) {
      if (key_of(keyed_faces[r.hi]) >= key_of(keyed_faces[r.lo])) std::swap(keyed_faces[r.lo], keyed_faces[r.hi]);
      continue;
    }
    const SubRanges next = partition_keyed(r.lo, r.hi);
    for (int k = 0; k < next.count; ++k) pending[count++] = {next.lo[k], next.hi[k]};
  }
}

// The ranges a partition step leaves are disjoint, so they are sorted side by side,
// each exactly as the one recursive sort would sort it. The first steps (a partition
// costs about a nanosecond a word, less than handing it to another thread) split the
// largest range left until there are a few ranges per thread; those are then sorted
// whole, the largest first, each going to the thread with the least work so far.
constexpr int RANGES_PER_THREAD = 4;
constexpr int MAX_RANGES = 64;
constexpr int SMALLEST_SPLIT = 32;  // a smaller range is left whole

void sort_keyed_shared(int lo, int hi) {
  const int threads = shared_threads();
  if (threads == 1) {
    sort_keyed(lo, hi);
    return;
  }
  const int wanted = std::min(threads * RANGES_PER_THREAD, MAX_RANGES - 1);
  KeyedRange ranges[MAX_RANGES] = {{lo, hi}};
  int count = 1;
  while (count < wanted) {
    const auto largest =
        std::max_element(ranges, ranges + count, [](KeyedRange a, KeyedRange b) { return a.hi - a.lo < b.hi - b.lo; });
    if (largest->hi - largest->lo + 1 < SMALLEST_SPLIT) break;
    const SubRanges next = partition_keyed(largest->lo, largest->hi);
    *largest = ranges[--count];  // the split range leaves the list
    for (int k = 0; k < next.count; ++k) ranges[count++] = {next.lo[k], next.hi[k]};
  }

  std::sort(ranges, ranges + count, [](KeyedRange a, KeyedRange b) { return a.hi - a.lo > b.hi - b.lo; });
  int owner[MAX_RANGES];
  int load[MAX_RANGES] = {};
  for (int r = 0; r < count; ++r) {
    const int t = static_cast<int>(std::min_element(load, load + threads) - load);
    owner[r] = t;
    load[t] += ranges[r].hi - ranges[r].lo + 1;
  }
  for_each_shared(threads, [&](int t) {
    for (int r = 0; r < count; ++r)
      if (owner[r] == t) sort_keyed(ranges[r].lo, ranges[r].hi);
  });
}

}  // namespace

void sort_faces(int lo, int hi) {
  // The keys travel with the face numbers during the sort (the same swaps as
  // sorting face_order through depth_key, without the indirection).
  for (int p = lo; p <= hi; ++p) {
    const std::uint16_t f = face_order[p];
    keyed_faces[p] =
        static_cast<KeyedFace>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(depth_key[f])) << 16 | f);
  }
  sort_keyed_shared(lo, hi);
  for (int p = lo; p <= hi; ++p) face_order[p] = static_cast<std::uint16_t>(keyed_faces[p]);
}

void render_object(std::uint8_t* destination) {
  const MainData& m = main_data;
  // Deliberate guard: the per-frame arrays hold 1200 vertices and faces.
  const int nv = std::min<int>(mesh_vertex_count(), MAX_VERTICES);
  const int nf = std::min<int>(mesh_face_count(), MAX_FACES);

  build_rotation(m.object_angle_x, m.object_angle_y, m.object_angle_z);
  const Projection project(OBJECT_D, m.scale_depth, m.centre_x, m.centre_y);
  // Every vertex and face on its own: shared out over the cores.
  for_bands(0, nv - 1, VERTICES_PER_BAND, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const MeshVector v = load_vector(mesh_pointers.vertices + 6 * i);
      const Projected p = project(rotate_point(v.x, v.y, v.z));
      screen_points[i] = {p.sx, p.sy, p.depth};
      // The normal by the same matrix; only X and Y are used (Z would only say which
      // way the normal faces, which the back-face test already knows).
      const MeshVector n = load_vector(mesh_pointers.normals + 6 * i);
      const Rotated r = rotate_point(n.x, n.y, n.z);
      normal_coords[i] = {r.x, r.y};
    }
  });
  for_bands(0, nf - 1, KEYS_PER_BAND, [](int first, int last) {
    for (int f = first; f <= last; ++f) {
      face_order[f] = static_cast<std::uint16_t>(f);
      // The sum of three depths, wrapping at 16 bits.
      std::int32_t key = 0;
      for (int k = 0; k < 3; ++k) key += screen_points[vertex_of(face_corner(f, k, 3))].depth;
      depth_key[f] = static_cast<std::int16_t>(key);
    }
  });
  if (nf > 0) sort_faces(0, nf - 1);
  // Farthest first, as fill_triangle would draw them one by one.
  for_bands(0, nf - 1, POLYGONS_PER_BAND, [](int first, int last) {
    for (int position = first; position <= last; ++position) {
      const int f = face_order[position];
      DrawnPolygon& p = drawn_polygons[position];
      p = {{corner_of(face_corner(f, 0, 3)), corner_of(face_corner(f, 1, 3)), corner_of(face_corner(f, 2, 3)), {}},
           3,
           true,
           0,
           0};
      p.shown = faces_viewer(p.corners[0], p.corners[1], p.corners[2]);
      place_polygon(p);
    }
  });
  draw_polygons(drawn_polygons, nf, destination);
}

void turn_object(std::uint16_t steps) {
  MainData& m = main_data;
  const auto advance = [steps](std::int16_t angle, int per_step) { return wrap_angle(add16(angle, per_step * steps)); };
  m.object_angle_x = advance(m.object_angle_x, 6);
  m.object_angle_y = advance(m.object_angle_y, 2);
  m.object_angle_z = advance(m.object_angle_z, 4);
}

}  // namespace quib
