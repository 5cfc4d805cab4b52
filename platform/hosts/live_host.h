// The live host: a window (SDL2) that shows every retrace's snapshot in the 4:3
// shape of the mode-13h screen, and the card's sound on the sound device. Machine
// time is paced to the sound device's clock, or to real time without one.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pc {

class LiveHost : public Host {
 public:
  struct Options {
    bool fullscreen = false;
    bool sound = true;
  };

  // Opens the window (and the sound device, if asked); on failure `error()` says why.
  explicit LiveHost(Options options);
  ~LiveHost() override;
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  bool wants_frames() const override { return true; }
  void frame(const Snapshot& snapshot) override;
  machine_ns catch_up_time(machine_ns now) override;
  void paced(Machine& machine, machine_ns now) override;

 private:
  void handle_events(Machine& machine, machine_ns now);
  void queue_sound(Machine& machine);
  machine_ns heard_time() const;  // machine time of the sound the listener hears now
  void present(const Snapshot& snapshot);
  void toggle_fullscreen();
  std::int64_t wall_ns() const;

  Options options_;
  std::string error_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;  // 320 x 200, the snapshot's pixels
  SDL_Texture* sharp_ = nullptr;   // 1600 x 1200: 5 x 6 nearest-neighbour blocks, exactly 4:3
  std::uint32_t audio_device_ = 0;
  std::vector<std::int16_t> chip_sound_, device_sound_;
  std::int64_t queued_frames_ = 0;  // 48 kHz frames handed to the device so far

  std::deque<Snapshot> pending_;  // snapshots waiting for their sound to be heard
  Snapshot shown_;
  std::int64_t wall_origin_ = 0;
  machine_ns machine_origin_ = 0;
  bool started_ = false;
};

}  // namespace pc
