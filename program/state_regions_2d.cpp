/*
 * Gathers the 2D effects' tables into one list of raw byte ranges.
 */
#include "fx2d/quad_tracer.h"
#include "fx2d/zoom.h"
#include "program/state_regions.h"

namespace quib {

std::vector<StateRegion> effects_2d_state_regions() {
  // Each entry points at the live table, not a copy; its size follows the declared type.
  return {
      state_region("span_table", span_table),
      state_region("zoom_x_table", zoom_x_table),
      state_region("zoom_y_table", zoom_y_table),
      state_region("wobble_col_table", wobble_col_table),
      state_region("wobble_row_table", wobble_row_table),
  };
}

}  // namespace quib
