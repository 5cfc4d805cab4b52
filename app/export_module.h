// --export-module: the embedded music as a standard .mod file.
#pragma once

#include <string>

namespace quib::app {

// An output file as output_file.h has it: complete, or not there at all.
bool export_module(const std::string& path, std::string& error);

}  // namespace quib::app
