// Screenshots: one frame as a PNG file, as a viewer saw it (4:3, 1280 x 960, sharp).
#pragma once

#include <string>

#include "pc/host.h"

namespace pc {

// Writes the snapshot as an output file (see output_file.h); false with a one-line
// `error` (and no file) when it cannot be written.
bool write_screenshot(const Snapshot& snapshot, const std::string& path, std::string& error);

// The first of quib-0001.png, quib-0002.png, ... that does not exist in `folder`.
std::string next_screenshot_name(const std::string& folder);

}  // namespace pc
