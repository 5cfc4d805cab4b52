/*
 * Defines the state the scenes share and the ramp palette. The state starts from the initialisers
 * in its structure, so assigning a fresh MainData restores it, while the palette is a constant
 * built from a 48-colour table.
 */
#include "core/main_data.h"

namespace quib {

MainData main_data;
pc::interrupt_handler saved_keyboard_vector = nullptr;

namespace {
// The ramp from black through grey and white to yellow, orange and brown.
constexpr std::uint8_t RAMP[48][3] = {
    {0, 0, 0},    {2, 2, 1},    {4, 4, 4},    {7, 7, 6},    {10, 10, 8},  {13, 13, 11}, {17, 14, 11}, {22, 16, 11},
    {22, 19, 18}, {21, 23, 23}, {25, 26, 27}, {29, 29, 30}, {30, 33, 32}, {30, 36, 33}, {37, 38, 33}, {43, 41, 33},
    {49, 44, 33}, {51, 47, 32}, {54, 50, 31}, {57, 52, 38}, {60, 54, 45}, {61, 56, 54}, {62, 59, 62}, {63, 63, 54},
    {63, 62, 44}, {63, 61, 34}, {63, 60, 25}, {63, 58, 15}, {59, 53, 15}, {55, 48, 16}, {51, 43, 16}, {48, 39, 17},
    {46, 36, 9},  {45, 32, 0},  {43, 27, 0},  {40, 22, 0},  {38, 17, 0},  {36, 13, 0},  {32, 12, 0},  {28, 12, 0},
    {25, 11, 0},  {22, 11, 0},  {19, 10, 0},  {15, 7, 0},   {11, 5, 0},   {7, 3, 0},    {3, 1, 0},    {0, 0, 0},
};

// Flattens the table to red, green, blue bytes. Copy 1 of colour 2 starts at (48 + 2) * 3 = 150
// and holds 4, as byte 6 does in copy 0.
constexpr std::array<std::uint8_t, 288> stored_twice() {
  std::array<std::uint8_t, 288> out{};
  for (int copy = 0; copy < 2; ++copy)
    for (int c = 0; c < 48; ++c)
      for (int k = 0; k < 3; ++k) out[static_cast<std::size_t>((copy * 48 + c) * 3 + k)] = RAMP[c][k];
  return out;
}
}  // namespace

const std::array<std::uint8_t, 288> ramp_palette = stored_twice();

}  // namespace quib
