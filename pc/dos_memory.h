// DOS conventional memory: 640 KB handed out in 16-byte paragraphs (functions 4Ah,
// 48h and 49h). At start the program owns all of it, as DOS gives an .EXE the
// largest block; resizing its block frees the rest for allocation.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pc/state_bytes.h"

namespace pc {

inline constexpr std::uint32_t CONVENTIONAL_PARAGRAPHS = 640 * 1024 / 16;

class DosMemory {
 public:
  DosMemory();

  void resize_program(std::uint16_t paragraphs);
  std::uint8_t* allocate(std::uint16_t paragraphs);  // nullptr when refused
  void free(std::uint8_t* block);

  std::uint32_t largest_free() const;  // in paragraphs
  std::uint32_t blocks_in_use() const { return static_cast<std::uint32_t>(blocks_.size()); }

  // The arena and its blocks, for snapshots. Restoring keeps the arena's storage
  // where it is (the program holds pointers into it) and changes nothing when the
  // bytes do not hold a whole arena.
  void save_state(StateWriter& out) const;
  bool restore_state(StateReader& in);
  void copy_contents(const DosMemory& other);

 private:
  std::vector<std::uint8_t> memory_;
  std::map<std::uint32_t, std::uint32_t> blocks_;  // start paragraph -> paragraphs, program block included
};

}  // namespace pc
