/*
 * Encodes RGB rows through libpng into an OutputFile, which gets its final name only at the commit
 * after the last row. Errors in the encoder or in a write meet in one place: the handler stores a
 * reason and jumps back to the setjmp in write_png, which frees libpng's structures and returns
 * false.
 */
#include "hosts/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>

#include "hosts/output_file.h"

namespace pc {

namespace {

// libpng would print its own line; its reason goes into ours instead. A failed
// write leaves errno from the C library, which says more than "Write Error".
extern "C" void keep_png_error(png_structp png, png_const_charp message) {
  auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
  const int cause = errno;
  *reason = cause != 0 ? std::strerror(cause) : message;
  // libpng requires that an error handler does not return.
  png_longjmp(png, 1);
}

extern "C" void ignore_png_warning(png_structp, png_const_charp) {}

extern "C" void write_to_output(png_structp png, png_bytep bytes, png_size_t size) {
  auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
  file->write(bytes, size);
  // Stops the encoding at the first failed write instead of compressing the remaining rows for
  // nothing.
  if (file->failed()) png_error(png, "Write Error");
}

extern "C" void flush_nothing(png_structp) {}

}  // namespace

bool write_png(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string& error) {
  OutputFile file;
  if (!file.open(path, error)) return false;
  std::string reason = "cannot encode PNG";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, keep_png_error, ignore_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An errno left by earlier calls would otherwise be reported as the cause of an encoder error.
  errno = 0;
  // setjmp gives 0 when first reached and nonzero after a jump from the handler. Returning from
  // here leaves the file uncommitted, so its destructor discards the temporary.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = cannot_write(path, reason);
    return false;
  }
  png_set_write_fn(png, &file, write_to_output, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may still fail to reach the disk, so success is known only here.
  return file.commit(error);
}

}  // namespace pc
