/*
 * Converts a snapshot's palette indices to RGB through its DAC and encodes RGB rows as a PNG with
 * libpng.
 */
#include "platform/hosts/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

std::vector<std::uint8_t> snapshot_rgb(const Snapshot& snapshot) {
  std::vector<std::uint8_t> rgb(64000 * 3, 0);
  // The buffer starts zeroed, so returning it untouched is the black picture.
  if (snapshot.text_mode) return rgb;
  for (int i = 0; i < 64000; ++i) {
    // Three DAC components per entry: pixel 255 reads components 765 to 767, the last of the 768.
    const int entry = snapshot.pixels[static_cast<std::size_t>(i)] * 3;
    for (int k = 0; k < 3; ++k)
      rgb[static_cast<std::size_t>(i * 3 + k)] = dac_to_8bit(snapshot.dac[static_cast<std::size_t>(entry + k)]);
  }
  return rgb;
}

bool write_png(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in any later png_ call
  // lands in this cleanup. The null tests come first because png_jmpbuf needs a valid struct.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = path + ": cannot encode PNG";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show up only here.
  const bool ok = std::fclose(file) == 0;
  if (!ok) error = path + ": " + std::strerror(errno);
  return ok;
}

}  // namespace pc
