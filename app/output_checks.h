// The outputs of a run, checked together before it starts, so that a run that
// could not keep its work does not begin: one line, and nothing written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/output_file.h"

namespace quib::app {

struct PlannedOutput {
  std::string option;  // as the user typed it: "--wav"
  std::string name;
  bool folder = false;   // --frames: files are made in it
  bool streams = false;  // "-" is standard output
};

// Refuses a file name given to two outputs (one's temporary counting as its name),
// a folder where a file is wanted and the reverse, an output that is also what the
// run reads (the executable, standard input), and what cannot be written. Returns
// the file outputs' targets, in the order given (folders left out).
// Nothing is made: the frames folder neither, which make_frames_folder makes once
// every other output of the run has opened.
std::optional<std::vector<pc::OutputTarget>> check_outputs(const std::vector<PlannedOutput>& outputs,
                                                           std::string& error);
bool make_frames_folder(const std::string& folder, std::string& error);

}  // namespace quib::app
