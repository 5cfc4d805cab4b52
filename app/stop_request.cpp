#include "app/stop_request.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iterator>

#include "hosts/unfinished_files.h"

namespace quib::app {

namespace {

// Ctrl+C, kill's default and a closed terminal.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t STOP_SIGNAL_COUNT = std::size(STOP_SIGNALS);

// Two signals may arrive at once in two of the process's threads: counted with one
// indivisible step each (a lock-free atomic is safe in a handler).
std::atomic<int> signal_count{0};
static_assert(std::atomic<int>::is_always_lock_free);
bool key_pressed = false;

struct termios saved_terminal {};
bool terminal_changed = false;
struct sigaction saved_actions[STOP_SIGNAL_COUNT] = {};
struct sigaction saved_pipe {};

extern "C" void on_stop_signal(int) {
  if (signal_count.fetch_add(1) + 1 >= 2) {
    // Only async-signal-safe calls here.
    pc::remove_unfinished_files_now();
    if (terminal_changed) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    ::_exit(130);
  }
}

}  // namespace

StopRequests::StopRequests() {
  signal_count = 0;
  key_pressed = false;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < STOP_SIGNAL_COUNT; ++i) sigaction(STOP_SIGNALS[i], &action, &saved_actions[i]);
  // A reader that goes away (a pipe closed early) is a failed write, reported as one,
  // not a silent end that leaves the other outputs half written.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved_pipe);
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
  for (std::size_t i = 0; i < STOP_SIGNAL_COUNT; ++i) sigaction(STOP_SIGNALS[i], &saved_actions[i], nullptr);
  sigaction(SIGPIPE, &saved_pipe, nullptr);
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

}  // namespace quib::app
