#include "app/export_module.h"

#include "app/output_checks.h"
#include "assets/assets.h"

namespace quib::app {

bool export_module(const std::string& path, std::string& error) {
  return write_file_atomically(path, assets::module_file, assets::MODULE_BYTES, error);
}

}  // namespace quib::app
