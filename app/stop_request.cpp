#include "app/stop_request.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace quib::app {

namespace {

volatile std::sig_atomic_t signal_count = 0;
bool key_pressed = false;
char file_to_remove[4096] = {};

struct termios saved_terminal {};
bool terminal_changed = false;
struct sigaction saved_int {}, saved_term {};

extern "C" void on_stop_signal(int) {
  signal_count = signal_count + 1;
  if (signal_count >= 2) {
    // Only async-signal-safe calls here.
    if (file_to_remove[0] != '\0') ::unlink(file_to_remove);
    if (terminal_changed) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    ::_exit(130);
  }
}

}  // namespace

StopRequests::StopRequests() {
  signal_count = 0;
  key_pressed = false;
  file_to_remove[0] = '\0';
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &saved_int);
  sigaction(SIGTERM, &action, &saved_term);
  // Reading the terminal from the background would stop the process: only in front.
  if (::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() &&
      ::tcgetattr(STDIN_FILENO, &saved_terminal) == 0) {
    struct termios keys = saved_terminal;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_cc[VMIN] = 0;  // a read returns at once, with or without a key
    keys.c_cc[VTIME] = 0;
    terminal_changed = ::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
  }
}

StopRequests::~StopRequests() {
  if (terminal_changed) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  terminal_changed = false;
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGTERM, &saved_term, nullptr);
  file_to_remove[0] = '\0';
}

bool StopRequests::requested() {
  if (signal_count > 0) return true;
  if (terminal_changed && !key_pressed) {
    char keys[16];
    const ssize_t n = ::read(STDIN_FILENO, keys, sizeof keys);
    // A lone Esc; arrow and function keys also begin with Esc, followed by more.
    if (n == 1 && keys[0] == 0x1B) key_pressed = true;
  }
  return key_pressed;
}

bool StopRequests::by_signal() const { return signal_count > 0; }

void StopRequests::set_file_to_remove(const std::string& path) {
  std::strncpy(file_to_remove, path.c_str(), sizeof file_to_remove - 1);
}

}  // namespace quib::app
