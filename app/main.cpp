// quib: the demo on an emulated PC. Reads the command line and hands it to the
// mode asked for; returns its exit code.
#include <csignal>
#include <cstdio>
#include <string>

#include "app/export_module.h"
#include "app/offline_run.h"
#include "app/options.h"
#include "app/output_checks.h"
#include "app/show_run.h"
#include "app/snapshot_cache.h"
#include "app/window_run.h"
#include "source_commit.h"

namespace {

int export_embedded_module(const std::string& path) {
  std::string error;
  if (!quib::app::check_outputs({{"--export-module", path, false, true}}, error) ||
      !quib::app::export_module(path, error))
    return quib::app::fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quib::app;
  // A reader that goes away (a pipe closed early) is a failed write, which every
  // output reports on one line, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::string error;
  const auto options = parse_options(argc, argv, error);
  if (!options) return fail(error);
  if (options->help) {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("quib %s\nbuilt from source commit %s\n", QUIB_VERSION, QUIB_SOURCE_COMMIT);
    return 0;
  }
  if (options->clear_cache) return clear_snapshot_cache();
  if (!options->export_module_file.empty()) return export_embedded_module(options->export_module_file);
  return options->offline() ? run_offline(*options) : run_in_window(*options);
}
