// Stopping an offline run from the terminal: Ctrl+C (or SIGTERM, or SIGHUP from a
// closed terminal), or Esc typed on the terminal. The run then ends as if Esc were
// pressed on the emulated keyboard, so the program shuts down normally and every
// output is completed. A second signal ends the process at once, removing the
// files being written (every temporary held in hosts/unfinished_files.h).
#pragma once

namespace quib::app {

class StopRequests {
 public:
  // Installs the signal handlers and, when standard input is the terminal in the
  // foreground, reads it a key at a time without echo.
  StopRequests();
  ~StopRequests();  // puts the terminal and the handlers back
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // True once a stop was asked for (checks the terminal for Esc).
  bool requested();
  // By a signal rather than a key.
  bool by_signal() const;
};

}  // namespace quib::app
