// DOS conventional memory: 640 KB handed out in 16-byte paragraphs (functions 4Ah,
// 48h and 49h). At start the program owns all of it, as DOS gives an .EXE the
// largest block; resizing its block frees the rest for allocation.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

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

 private:
  std::vector<std::uint8_t> memory_;
  std::map<std::uint32_t, std::uint32_t> blocks_;  // start paragraph -> paragraphs, program block included
};

}  // namespace pc
