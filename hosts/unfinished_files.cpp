#include "hosts/unfinished_files.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace pc {

namespace {

// A run writes a few outputs at once (a video, a WAV, a timeline, a frame).
constexpr int SLOTS = 16;
constexpr std::size_t LONGEST_PATH = 4096;

enum SlotState : int { FREE, FILLING, HELD };

// A slot's name is written while it is FILLING and read by the handler only when
// HELD: lock-free atomics are safe in a handler.
std::atomic<int> states[SLOTS];
char names[SLOTS][LONGEST_PATH];
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

int add_unfinished_file(const std::string& path) {
  if (path.size() >= LONGEST_PATH) return -1;
  for (int slot = 0; slot < SLOTS; ++slot) {
    int expected = FREE;
    if (!states[slot].compare_exchange_strong(expected, FILLING)) continue;
    std::memcpy(names[slot], path.c_str(), path.size() + 1);
    states[slot].store(HELD);
    return slot;
  }
  return -1;
}

void drop_unfinished_file(int slot) {
  if (slot >= 0 && slot < SLOTS) states[slot].store(FREE);
}

void remove_unfinished_files_now() {
  for (int slot = 0; slot < SLOTS; ++slot)
    if (states[slot].load() == HELD) ::unlink(names[slot]);
}

}  // namespace pc
