/*
 * Turns palette-index art into packed RGB bytes and writes such bytes to a PNG file through
 * libpng. An image from indexed_to_rgb is already enlarged, so write_png has to be given the
 * scaled width and height, not those of the indices. Failures of the file or of libpng reach the
 * caller as std::runtime_error.
 */
#include "artkit/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "artkit/ramp.h"

namespace artkit {

void write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  // The row pointers below are computed from width and height alone, so this check keeps them
  // inside rgb.
  if (rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    throw std::runtime_error("write_png: pixel data does not match the size");
  }
  // The deleter closes the file on every way out, including the throws below; unique_ptr does not
  // call it for a null pointer.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) {
    throw std::runtime_error("cannot write " + path);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not start");
  }
  // libpng reports an error by jumping back here, where setjmp then returns nonzero. It has to be
  // set before the calls below that may fail, and no object with a destructor may be created
  // between here and those calls, because the jump would skip it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed writing " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // No time stamp or other chunk that would change from run to run.
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

std::vector<std::uint8_t> indexed_to_rgb(const std::vector<std::uint8_t>& indices, int width, int height, int scale_x,
                                         int scale_y) {
  const int out_w = width * scale_x;
  const int out_h = height * scale_y;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(out_w) * static_cast<std::size_t>(out_h) * 3);
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      // Integer division maps each block back to one source pixel. With width 320 and both scales
      // 2, output pixel (5, 3) reads row 1, column 2, which is index 322. Both scales must be at
      // least 1, and indices must hold width * height entries.
      const auto c = scene_colour(indices[static_cast<std::size_t>((y / scale_y) * width + x / scale_x)]);
      const std::size_t o =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(out_w) + static_cast<std::size_t>(x)) * 3;
      rgb[o] = c[0];
      rgb[o + 1] = c[1];
      rgb[o + 2] = c[2];
    }
  }
  return rgb;
}

}  // namespace artkit
