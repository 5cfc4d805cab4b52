/*
 * Scales a snapshot to the default sharp size and hands it to the PNG writer, and finds an unused
 * numbered name by probing upwards from 1.
 */
#include "hosts/screenshot.h"

#include <cstdio>
#include <filesystem>

#include "hosts/png_writer.h"
#include "hosts/sharp_scaler.h"

namespace pc {

bool write_screenshot(const Snapshot& snapshot, const std::string& path, std::string& error) {
  SharpScaler scaler(SHARP_DEFAULT_WIDTH, SHARP_DEFAULT_HEIGHT);
  const auto& rgb = scaler.rgb(snapshot);
  return write_png(path, rgb.data(), scaler.width(), scaler.height(), error);
}

std::string next_screenshot_name(const std::string& folder) {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "quib-%04d.png", n);
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    // With an error code, exists does not throw; a failed lookup counts as a free name and ends
    // the search.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return folder == "." ? std::string(name) : path.string();
  }
}

}  // namespace pc
