#include "hosts/ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace pc::ffmpeg {

namespace {

// The format library needs the codec and utility libraries of its own build, and
// finding a call through its handle searches them too.
constexpr const char* FORMAT_LIBRARY = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
// What to install when they are missing: Debian's packages of the two the
// recorder calls, named by their major versions as the package suggests them.
#define QUIB_FORMAT_PACKAGE "libavformat" AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)
#define QUIB_CODEC_PACKAGE "libavcodec" AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)
constexpr const char* PACKAGES =
    QUIB_FORMAT_PACKAGE " and " QUIB_CODEC_PACKAGE " (apt install " QUIB_FORMAT_PACKAGE " " QUIB_CODEC_PACKAGE ")";
#undef QUIB_CODEC_PACKAGE
#undef QUIB_FORMAT_PACKAGE

std::once_flag tried;
bool opened = false;
std::string why_not;

void open_library() {
  void* library = dlopen(FORMAT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    why_not =
        std::string("FFmpeg's libraries are missing (") + (reason ? reason : FORMAT_LIBRARY) + "); install " + PACKAGES;
    return;
  }
  const auto find = [library](auto& call, const char* name) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
    if (call == nullptr && why_not.empty()) why_not = std::string("FFmpeg's libraries have no ") + name;
  };
#define QUIB_FFMPEG_FIND(name) find(name, #name);
  QUIB_FFMPEG_CALLS(QUIB_FFMPEG_FIND)
#undef QUIB_FFMPEG_FIND
  opened = why_not.empty();
}

}  // namespace

bool load(std::string& error) {
  std::call_once(tried, open_library);
  if (!opened) error = "cannot record: " + why_not;
  return opened;
}

bool loaded() { return opened; }

}  // namespace pc::ffmpeg
