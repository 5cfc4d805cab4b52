// The program's state after start-up, for tests that drive the renderers and scenes 2
// and 3 directly: tables built, buffers as at program start, the meshes with their
// normals, a 64 KB module image, no cue pending, and a scripted machine under it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/tables.h"
#include "hosts/scripted_host.h"
#include "music/music.h"
#include "pc/machine.h"
#include "render3d/meshes.h"
#include "tests/support/start_up_tables.h"

namespace quib {

class ShowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_to_start_up();
    build_meshes();
    std::memset(module_memory, 0, sizeof module_memory);
    module_segment = module_memory;
  }
  void TearDown() override { module_segment = nullptr; }

  std::uint8_t* screen() { return pc::video_memory(); }

  pc::ScriptedHost host;
  pc::Machine machine{host};
  static inline std::uint8_t module_memory[65536];
};

}  // namespace quib
