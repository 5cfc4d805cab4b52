#include "hosts/sound_grid.h"

#include <algorithm>
#include <numeric>

#include "pc/gf1.h"

namespace pc {

namespace {

constexpr std::int64_t GRID_RATE = 48'000;
constexpr std::size_t CHANNELS = 2;
// Held before a join: the priming and one meeting period at any voice count, with
// room to spare (0.19 s at 14 voices).
constexpr std::size_t HELD_FRAMES = 8'192;

// 48,000 / 617,400 = 80 / 1,029: with N voices a frame lasts 80 N / 1,029 grid
// samples, so the two grids meet every 1,029 / gcd(80 N, 1,029) frames.
constexpr std::int64_t SAMPLES_PER_SLOT_NUM = 80;
constexpr std::int64_t SAMPLES_PER_SLOT_DEN = 1'029;
static_assert(GRID_RATE * SAMPLES_PER_SLOT_DEN == GF1_SLOTS_PER_SECOND * SAMPLES_PER_SLOT_NUM);

// Times counted in this fraction of a grid sample are whole for both machine time
// (1 ns = 6 / 125,000 samples) and the chip's frames: 125,000 x 1,029.
constexpr std::int64_t FINE_PER_SAMPLE = 125'000 * SAMPLES_PER_SLOT_DEN;
constexpr std::int64_t FINE_PER_NS = 6 * SAMPLES_PER_SLOT_DEN;
constexpr std::int64_t FINE_PER_SLOT = SAMPLES_PER_SLOT_NUM * 125'000;

std::int64_t floor_div(wide_int a, std::int64_t b) {
  wide_int q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return static_cast<std::int64_t>(q);
}

// Where a run's frame grid meets the sample grid: frame u of the run's clock (the
// time start + u periods) lies on sample `sample` when u = -back + k * frames for
// any k, `samples` samples apart.
struct Meeting {
  std::int64_t back;
  std::int64_t sample;
  std::int64_t frames;
  std::int64_t samples;
};

Meeting meeting_of(const ChipRun& run) {
  const std::int64_t per_frame = SAMPLES_PER_SLOT_NUM * run.voices;  // in 1 / 1,029 samples
  const std::int64_t frames = SAMPLES_PER_SLOT_DEN / std::gcd(per_frame, SAMPLES_PER_SLOT_DEN);
  const std::int64_t samples = per_frame * frames / SAMPLES_PER_SLOT_DEN;
  // The run's start is in whole nanoseconds, so it seldom falls on the sample grid
  // itself: of the frames within one meeting period before it, the one nearest a
  // sample (to a fraction of a nanosecond) stands for the meeting point.
  Meeting best{0, 0, frames, samples};
  wide_int best_error = -1;
  for (std::int64_t back = 0; back < frames; ++back) {
    const wide_int fine =
        static_cast<wide_int>(run.start) * FINE_PER_NS - static_cast<wide_int>(back) * FINE_PER_SLOT * run.voices;
    const std::int64_t sample = floor_div(fine + FINE_PER_SAMPLE / 2, FINE_PER_SAMPLE);
    wide_int error = fine - static_cast<wide_int>(sample) * FINE_PER_SAMPLE;
    if (error < 0) error = -error;
    if (best_error < 0 || error < best_error) {
      best = {back, sample, frames, samples};
      best_error = error;
    }
  }
  return best;
}

}  // namespace

std::int64_t grid_index_at(machine_ns t) {
  return floor_div(static_cast<wide_int>(t) * FINE_PER_NS + FINE_PER_SAMPLE - 1, FINE_PER_SAMPLE);
}

void GridResampler::hold_until_join() {
  holding_ = true;
  held_.clear();
  held_run_ = {};
}

void GridResampler::hold(const std::int16_t* frames, std::size_t count, const ChipRun& run) {
  if (run.start != held_run_.start || run.voices != held_run_.voices) held_.clear();
  // Frames of the run before this one (run.frames < count) are not held.
  const std::size_t own = std::min(count, static_cast<std::size_t>(std::max<std::int64_t>(run.frames, 0)));
  held_.insert(held_.end(), frames + CHANNELS * (count - own), frames + CHANNELS * count);
  held_run_ = run;
  if (held_.size() > CHANNELS * HELD_FRAMES)
    held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(CHANNELS * HELD_FRAMES));
}

void GridResampler::join_at(machine_ns join, std::vector<std::int16_t>& out) {
  holding_ = false;
  const auto held = static_cast<std::int64_t>(held_.size() / CHANNELS);
  if (held == 0) return;
  // The held frames are the run's last ones, up to the join. The stream's first
  // input frame is a meeting point u = k + 1 for a held frame k (frame k ends u
  // periods after the run's start), at least PRIMING before the join.
  const Meeting meeting = meeting_of(held_run_);
  const std::int64_t first_held = held_run_.frames - held;
  const std::int64_t priming_frames =
      (PRIMING * GF1_SLOTS_PER_SECOND + NS_PER_SECOND * held_run_.voices - 1) / (NS_PER_SECOND * held_run_.voices);
  const std::int64_t latest = held_run_.frames - priming_frames;
  const std::int64_t meeting_at = -meeting.back + floor_div(latest + meeting.back, meeting.frames) * meeting.frames;
  // Too little held (a run restored just before the join): from the first held frame.
  const std::int64_t first = std::max(meeting_at - 1, first_held);
  open_ = false;
  from_first_pushed_ = false;
  next_ = grid_index_at(join);
  push(held_.data() + CHANNELS * static_cast<std::size_t>(first - first_held),
       static_cast<std::size_t>(held_run_.frames - first), held_run_, out);
  held_.clear();
}

void GridResampler::begin_again() {
  made_.clear();
  resampler_.flush(made_);
  made_.clear();
  open_ = false;
  from_first_pushed_ = true;
}

void GridResampler::start(const ChipRun& run, std::int64_t first_frame, const std::int16_t* held) {
  const Meeting meeting = meeting_of(run);
  // Frame k of the run ends k + 1 periods after the start: the stream's input frame
  // 0 is the meeting point at or before it, and the frames up to it hold the first.
  const std::int64_t first_end = first_frame + 1;
  const std::int64_t periods = floor_div(first_end + meeting.back, meeting.frames);
  const std::int64_t stream_first = -meeting.back + periods * meeting.frames;
  stream_run_ = run;
  stream_base_ = meeting.sample + periods * meeting.samples;
  stream_made_ = 0;
  open_ = true;
  if (from_first_pushed_) {
    // The sample at or after the start of the first frame's period.
    next_ = stream_base_ +
            floor_div(static_cast<wide_int>(first_frame - stream_first) * meeting.samples + meeting.frames - 1,
                      meeting.frames);
    from_first_pushed_ = false;
  }
  padded_.clear();
  for (std::int64_t f = stream_first; f < first_end; ++f) padded_.insert(padded_.end(), held, held + CHANNELS);
  made_.clear();
  resampler_.push(padded_.data(), padded_.size() / CHANNELS, static_cast<double>(GF1_SLOTS_PER_SECOND) / run.voices,
                  made_);
}

void GridResampler::push(const std::int16_t* frames, std::size_t count, const ChipRun& run,
                         std::vector<std::int16_t>& out) {
  if (count == 0) return;
  if (holding_) {
    hold(frames, count, run);
    return;
  }
  std::int64_t first = run.frames - static_cast<std::int64_t>(count);
  std::size_t at = 0;
  const bool same_run = open_ && stream_run_.start == run.start && stream_run_.voices == run.voices;
  if (first < 0 && !same_run) {
    // The first frames end the run before this one: they finish its stream.
    const std::size_t older = std::min(count, static_cast<std::size_t>(-first));
    if (open_) {
      made_.clear();
      resampler_.push(frames, older, static_cast<double>(GF1_SLOTS_PER_SECOND) / stream_run_.voices, made_);
      give_out(out);
    }
    at = older;
    first = 0;
    if (at == count) return;
  }
  if (!same_run) {
    if (open_) flush(out);
    start(run, first, frames + CHANNELS * at);
  } else {
    made_.clear();
  }
  resampler_.push(frames + CHANNELS * at, count - at, static_cast<double>(GF1_SLOTS_PER_SECOND) / run.voices, made_);
  give_out(out);
}

void GridResampler::flush(std::vector<std::int16_t>& out) {
  if (!open_) return;
  made_.clear();
  resampler_.flush(made_);
  give_out(out);
  open_ = false;
}

void GridResampler::give_out(std::vector<std::int16_t>& out) {
  const std::int64_t made = static_cast<std::int64_t>(made_.size() / CHANNELS);
  const std::int64_t first = stream_base_ + stream_made_;
  stream_made_ += made;
  if (made == 0 || from_first_pushed_) return;
  // Before the next sample to give out: already given (by the stream before) or
  // not wanted. After it: a gap between two streams, silent.
  const std::int64_t skip = std::clamp<std::int64_t>(next_ - first, 0, made);
  if (first > next_) out.insert(out.end(), CHANNELS * static_cast<std::size_t>(first - next_), std::int16_t{0});
  out.insert(out.end(), made_.begin() + static_cast<std::ptrdiff_t>(CHANNELS * skip), made_.end());
  next_ = std::max(next_, first + made);
}

}  // namespace pc
