// The show rendered offline, as fast as the CPU allows: to a video, a WAV file,
// PNG frames or a screenshot, with its timeline; or only run (--headless).
#pragma once

#include "app/options.h"

namespace quib::app {

// The exit code: the program's; 2 when an output is refused or fails; 130 when a
// signal stopped the run.
int run_offline(const Options& options);

}  // namespace quib::app
