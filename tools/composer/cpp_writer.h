// Writes the module bytes as the C++ source of assets::module_file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace composer {

// The whole text of assets/generated/module_file.cpp; `score` names the source
// in the header comment.
std::string module_source(const std::vector<std::uint8_t>& bytes, const std::string& score);

}  // namespace composer
