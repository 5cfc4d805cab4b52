// The card's sound on one 48 kHz grid counted from power-on: output sample n is
// what the card plays at n / 48,000 s of machine time, in a run from power-on and
// in a run that joins later alike, so a joined run's sound is the full run's from
// the join on.
//
// The resampler's output phase follows its stream's first input frame. The chip's
// frame grid and the 48 kHz grid meet again every few hundred frames (1,029 at 20
// voices, 33 ms), so every stream is started on one of those meeting points of its
// frame clock's run, padded back to it with its first frame held: then a stream
// begun at power-on or at the start-up's voice change and one begun after a
// restore put their samples on the same grid, to the resampler's own precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/resampler.h"
#include "pc/chip_run.h"
#include "pc/machine_time.h"

namespace pc {

// The first 48 kHz sample at or after machine time t.
std::int64_t grid_index_at(machine_ns t);

class GridResampler {
 public:
  // How much of the sound before a join primes the resampler: far more than its
  // filter reaches back.
  static constexpr machine_ns PRIMING = 20 * NS_PER_MS;

  // Resamples `count` interleaved stereo frames, the last `count` of `run` (or,
  // when more than the run holds, the first ones the end of the run before it),
  // and appends the samples ready so far that are kept.
  void push(const std::int16_t* frames, std::size_t count, const ChipRun& run, std::vector<std::int16_t>& out);
  void push(const std::vector<std::int16_t>& frames, const ChipRun& run, std::vector<std::int16_t>& out) {
    push(frames.data(), frames.size() / 2, run, out);
  }
  // Ends the stream: appends what the filter still holds.
  void flush(std::vector<std::int16_t>& out);

  // A run that joins the show later: until join_at, what is pushed is only held
  // (the current run's last frames), nothing is resampled or given out.
  void hold_until_join();
  // The join, at machine time `join`, after the frames up to it were pushed. The
  // stream starts at the last meeting point of the two grids at least PRIMING
  // before the join, primed with the held frames from there: so every run that
  // joins here gives the same samples, whether it came from power-on or from a
  // snapshot at least that far back. They are kept from the join's grid sample on.
  void join_at(machine_ns join, std::vector<std::int16_t>& out);
  // A new run (a seek): the old stream's tail is let go, and what comes is kept
  // from the first frame pushed on.
  void begin_again();
  // The grid index of the next sample given out.
  std::int64_t next_index() const { return next_; }
  // Output frames the filter holds back (see Resampler::held_frames).
  double held_frames() const { return resampler_.held_frames(); }

 private:
  void start(const ChipRun& run, std::int64_t first_frame, const std::int16_t* held);
  void give_out(std::vector<std::int16_t>& out);
  void hold(const std::int16_t* frames, std::size_t count, const ChipRun& run);

  Resampler resampler_;
  bool open_ = false;
  ChipRun stream_run_;                // the run the open stream resamples
  std::int64_t stream_base_ = 0;      // grid index of the stream's first output sample
  std::int64_t stream_made_ = 0;      // output samples the stream has made
  std::int64_t next_ = 0;             // grid index of the next sample given out
  bool from_first_pushed_ = true;     // next_ is set by the next push's first frame
  std::vector<std::int16_t> made_;    // one push's output, before the grid sorts it
  std::vector<std::int16_t> padded_;  // a stream's first frames, padded back
  bool holding_ = false;              // before a join: frames are only held
  ChipRun held_run_;                  // the run the held frames end
  std::vector<std::int16_t> held_;    // its last frames, interleaved
};

}  // namespace pc
