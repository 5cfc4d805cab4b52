// picture_tool: paints the 320 x 200 picture from its scene description and writes
// it as assets/generated/picture.cpp, with a preview PNG three times the size in the
// colours of scenes 2 to 5.
//
//   picture_tool assets/src/picture/sunset.txt assets/generated/picture.cpp docs/picture.png
#include <cstdio>
#include <exception>
#include <set>

#include "artkit/generated_source.h"
#include "artkit/png_writer.h"
#include "assets/assets.h"
#include "picture/ramp_quantiser.h"
#include "picture/sunset_painter.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: picture_tool <sunset.txt> <picture.cpp> <preview.png>\n");
    return 2;
  }
  try {
    const picturetool::SceneValues scene(argv[1]);
    const std::vector<std::uint8_t> pixels =
        picturetool::quantise(picturetool::paint_sunset(scene), picturetool::WIDTH, picturetool::HEIGHT);
    std::set<int> used(pixels.begin(), pixels.end());
    std::printf("picture: %zu colours used\n", used.size());
    artkit::GeneratedArray out;
    out.tool = "tools/picture (picture_tool)";
    out.source = "assets/src/picture/sunset.txt";
    out.notes = {"The picture: 320 x 200, one palette index a pixel, colour 0 and ramp colours 9..42."};
    out.declaration = "const std::uint8_t picture[PICTURE_BYTES]";
    out.bytes = pixels;
    out.bytes_per_line = 20;
    artkit::write_generated_array(argv[2], out);
    artkit::write_png(argv[3], 960, 600, artkit::indexed_to_rgb(pixels, 320, 200, 3, 3));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picture_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
