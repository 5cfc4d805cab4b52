// --export-module: the embedded music as a standard .mod file.
#pragma once

#include <string>

namespace quib::app {

// Written to a temporary name and renamed when complete.
bool export_module(const std::string& path, std::string& error);

}  // namespace quib::app
