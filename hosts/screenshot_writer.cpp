/*
 * Runs each screenshot on a thread of its own, joined before the next save or on destruction.
 */
#include "hosts/screenshot_writer.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "hosts/screenshot.h"

namespace pc {

ScreenshotWriter::~ScreenshotWriter() {
  if (writer_.joinable()) writer_.join();
}

void ScreenshotWriter::save(const Snapshot& snapshot, std::function<void(std::string)> tell) {
  // Must come before the name is chosen: until the earlier file is in place, its number still
  // looks free. Assigning over a joinable thread would also end the program.
  if (writer_.joinable()) writer_.join();
  const std::string path = next_screenshot_name(".");
  writer_ = std::thread([path, snapshot, tell = std::move(tell)] {
    std::string error;
    if (write_screenshot(snapshot, path, error)) {
      std::fprintf(stderr, "quib: saved %s (frame %lld)\n", path.c_str(), static_cast<long long>(snapshot.index));
      tell("saved " + std::filesystem::path(path).filename().string());
    } else {
      std::fprintf(stderr, "quib: %s\n", error.c_str());
      tell(error);
    }
  });
}

}  // namespace pc
