// The player's DOS memory blocks: the pattern memory and the staging buffer.
#pragma once

#include <cstdint>

namespace quib {

// DOS function 48h. When DOS refuses, the keyboard vector that the main program
// replaced is put back, "out of conventional memory." is printed and the program
// ends with return code 0: this never returns nullptr.
std::uint8_t* player_allocate(std::uint16_t paragraphs);
// DOS function 49h.
void player_free(std::uint8_t* block);

}  // namespace quib
