// clang-format off
// The include is indented on purpose.
int before = 0;
  #  include "scenes/scene.h"
