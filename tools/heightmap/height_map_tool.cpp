// height_map_tool: builds the 31 x 31 landscape heights (0..95) from a list of
// features (a base level, round hills and hollows, long ridges and valleys) and writes
// assets/generated/height_map.cpp; optionally a shaded preview PNG.
//
//   height_map_tool assets/src/height_map/hills.txt assets/generated/height_map.cpp [preview.png]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "artkit/generated_source.h"
#include "artkit/png_writer.h"
#include "artkit/source_text.h"
#include "assets/assets.h"

namespace {

constexpr int SIDE = 31;
constexpr int HIGHEST = 95;

// Distance from (r, c) to the segment (r0, c0)-(r1, c1), in grid steps.
double segment_distance(double r, double c, double r0, double c0, double r1, double c1) {
  const double dr = r1 - r0;
  const double dc = c1 - c0;
  const double len2 = dr * dr + dc * dc;
  const double t = len2 == 0.0 ? 0.0 : std::clamp(((r - r0) * dr + (c - c0) * dc) / len2, 0.0, 1.0);
  return std::hypot(r - (r0 + t * dr), c - (c0 + t * dc));
}

std::vector<double> build(const std::string& path) {
  std::vector<double> h(SIDE * SIDE, 0.0);
  for (const artkit::SourceLine& line : artkit::read_source(path)) {
    auto num = [&](std::size_t i) { return artkit::number_at(path, line, i); };
    const std::string& key = line.words[0];
    for (int r = 0; r < SIDE; ++r) {
      for (int c = 0; c < SIDE; ++c) {
        double& v = h[static_cast<std::size_t>(r * SIDE + c)];
        if (key == "base" && line.words.size() == 2) {
          v += num(1);
        } else if (key == "tilt" && line.words.size() == 3) {
          v += num(1) * (r - 15) + num(2) * (c - 15);
        } else if (key == "hill" && line.words.size() == 5) {
          // A round hill (or, with a negative height, a hollow) with a bell profile.
          const double d = std::hypot(r - num(1), c - num(2)) / num(4);
          v += num(3) * std::exp(-d * d);
        } else if (key == "ridge" && line.words.size() == 7) {
          // A long hill (or valley) along a segment, with the same profile across it.
          const double d = segment_distance(r, c, num(1), num(2), num(3), num(4)) / num(6);
          v += num(5) * std::exp(-d * d);
        } else if (key == "waves" && line.words.size() == 4) {
          // Gentle rolling ground: a wave of this height, along and across.
          v += num(1) * std::sin(r * num(2)) * std::sin(c * num(3));
        } else {
          throw std::runtime_error(path + ":" + std::to_string(line.number) + ": unknown or incomplete '" + key + "'");
        }
      }
    }
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: height_map_tool <hills.txt> <height_map.cpp> [preview.png]\n");
    return 2;
  }
  try {
    const std::vector<double> h = build(argv[1]);
    std::vector<std::uint8_t> bytes;
    int lo = HIGHEST;
    int hi = 0;
    for (double v : h) {
      const int b = std::clamp(static_cast<int>(std::lround(v)), 0, HIGHEST);
      lo = std::min(lo, b);
      hi = std::max(hi, b);
      bytes.push_back(static_cast<std::uint8_t>(b));
    }
    std::printf("height map: %d..%d\n", lo, hi);
    if (bytes.size() != assets::HEIGHT_MAP_BYTES) {
      throw std::runtime_error("wrong size");
    }
    artkit::GeneratedArray out;
    out.tool = "tools/heightmap (height_map_tool)";
    out.source = "assets/src/height_map/hills.txt";
    out.notes = {"The landscape: 31 rows of 31 heights, 0..95, one row a line."};
    out.declaration = "const std::uint8_t height_map[HEIGHT_MAP_BYTES]";
    out.bytes = bytes;
    out.bytes_per_line = SIDE;
    artkit::write_generated_array(argv[2], out);
    if (argc == 4) {
      // Lit from the upper left, brighter with height: palette ramp 9..22 (grey to white).
      std::vector<std::uint8_t> shade(bytes.size());
      for (int r = 0; r < SIDE; ++r) {
        for (int c = 0; c < SIDE; ++c) {
          const int here = bytes[static_cast<std::size_t>(r * SIDE + c)];
          const int up = bytes[static_cast<std::size_t>(std::max(r - 1, 0) * SIDE + std::max(c - 1, 0))];
          const int light = std::clamp(15 + (here - up) / 3 + here / 16, 9, 22);
          shade[static_cast<std::size_t>(r * SIDE + c)] = static_cast<std::uint8_t>(light);
        }
      }
      artkit::write_png(argv[3], SIDE * 12, SIDE * 12, artkit::indexed_to_rgb(shade, SIDE, SIDE, 12, 12));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "height_map_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
