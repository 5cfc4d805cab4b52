// The program's variables that a snapshot saves as they are (program/show_state.h),
// as named regions of memory.
#pragma once

#include <cstddef>
#include <vector>

namespace quib {

struct StateRegion {
  const char* name;
  void* data;
  std::size_t size;
};

template <typename T>
StateRegion state_region(const char* name, T& variable) {
  return {name, &variable, sizeof variable};
}

// The 2D effects' tables (fx2d/).
std::vector<StateRegion> effects_2d_state_regions();

}  // namespace quib
