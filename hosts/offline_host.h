// The offline host: no window and no sound device. Machine time passes only in the
// program's waits, as fast as the CPU allows; frames can be saved as PNG files and
// the sound collected for a WAV file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/line_out.h"
#include "hosts/sound_grid.h"
#include "pc/host.h"

namespace pc {

class OfflineHost : public Host {
 public:
  struct Options {
    std::string frames_dir;  // save frames 0, every, 2 x every, ... here, if not empty
    int every = 1;
    bool collect_sound = false;
    double volume_db = 0.0;    // the trim on the card's line out
    bool show_printed = true;  // what the program prints goes to the terminal
  };

  explicit OfflineHost(Options options);

  bool wants_frames() const override { return !options_.frames_dir.empty() || static_cast<bool>(on_frame); }
  void frame(const Snapshot& snapshot) override;
  void paced(Machine& machine, machine_ns now) override;
  void print(std::string_view text) override;

  // The card's sound so far, from its line out, resampled to 48 kHz stereo
  // (interleaved): from power-on, or from a join on (see keep_sound_from), sample n
  // of the show is what the card played at n / 48,000 s.
  std::vector<std::int16_t>& sound() { return sound_; }
  // Takes what the card has rendered up to now.
  void collect(Machine& machine);
  // A run that joins later keeps no sound until it joins (keep_no_sound_yet); then
  // the sound collected just before machine time `join` primes the resampler, and
  // the sound kept begins with the show's sample at the join.
  void keep_no_sound_yet() { resampler_.hold_until_join(); }
  void keep_sound_from(machine_ns join) { resampler_.join_at(join, sound_); }
  // Takes the rest and empties the resampler: the sound is complete.
  void finish_sound(Machine& machine);

  // The first failure to write a frame, if any: no frame is saved after it.
  const std::string& error() const { return error_; }
  std::int64_t frames_seen() const { return frames_seen_; }

  std::function<void(const Snapshot&)> on_frame;
  // At the end of every wait, after the sound is collected: a recorder takes the
  // sound and the run's observers look at the machine here.
  std::function<void(Machine&)> on_paced;
  // Before the program's text goes to the terminal (a progress line makes room).
  std::function<void()> before_print;

 private:
  void save_frame(const Snapshot& snapshot);

  Options options_;
  LineOut line_out_;
  GridResampler resampler_;
  std::vector<std::int16_t> chip_sound_, sound_;
  std::string error_;
  std::int64_t frames_seen_ = 0;
};

}  // namespace pc
