// A machine with the state the landscape scenes start from: the tables, the meshes
// with the landscape in working_mesh (as scene 3's hand-over leaves it), the centre
// and the scale depth of scene 4; and a way to run a scene frame by frame.
#pragma once

#include <functional>

#include "core/frame_buffers.h"
#include "core/main_data.h"
#include "core/tables.h"
#include "hosts/scripted_host.h"
#include "music/music.h"
#include "pc/machine.h"
#include "render3d/meshes.h"
#include "tests/support/start_up_tables.h"

namespace quib::testing {

class LandscapeWorld {
 public:
  LandscapeWorld() {
    main_data = MainData{};
    reset_frame_buffers();
    music_reset_data();
    build_start_up_tables();
    build_meshes();
    use_landscape_mesh();
    main_data.centre_x = 160;
    main_data.centre_y = 100;
    main_data.scale_depth = -120;
  }

  // Far off to the right: every span starts beyond column 319 and nothing is drawn.
  static void move_landscape_off_screen() { main_data.centre_x = 3000; }

  enum class End { stopped, returned, program_ended };

  // Runs `scene`; at the retrace of its k-th frame (k from 1: the scene has composed
  // that frame and is about to show it) calls each_frame(k, snapshot of the screen),
  // which returns false to stop the scene there.
  End run(void (*scene)(), const std::function<bool(int, const pc::Snapshot&)>& each_frame) {
    struct Stop {};
    int frame = 0;
    host.on_frame = [&](const pc::Snapshot& s) {
      if (!each_frame(++frame, s)) throw Stop{};
    };
    End end = End::returned;
    try {
      scene();
    } catch (const Stop&) {
      end = End::stopped;
    } catch (const pc::ProgramExit&) {
      end = End::program_ended;
    }
    host.on_frame = nullptr;
    return end;
  }

  pc::ScriptedHost host;
  pc::Machine machine{host};
};

}  // namespace quib::testing
