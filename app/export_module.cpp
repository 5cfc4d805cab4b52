/*
 * Writes the embedded module through pc::OutputFile; a failed open returns early, otherwise commit
 * decides the result.
 */
#include "app/export_module.h"

#include "assets/assets.h"
#include "hosts/output_file.h"

namespace quib::app {

bool export_module(const std::string& path, std::string& error) {
  pc::OutputFile file;
  if (!file.open(path, error)) return false;
  file.write(assets::module_file, assets::MODULE_BYTES);
  return file.commit(error);
}

}  // namespace quib::app
