// The show in a window with sound, as the original played on its monitor.
#pragma once

#include "app/options.h"

namespace quib::app {

// The exit code: the program's, or 2 when no window can be shown.
int run_in_window(const Options& options);

}  // namespace quib::app
