// One voice of the GF1: its registers 0x00..0x0D as the chip holds them, and the
// per-frame work of the synthesizer (sample fetch with interpolation, address
// advance with loops, the volume ramp, the log-domain gain with pan).
#pragma once

#include <cstdint>

namespace pc {

// Voice control (register 0x00) and ramp control (0x0D) share most bits.
inline constexpr std::uint8_t GF1_STOPPED = 0x01;   // set by the chip at an end
inline constexpr std::uint8_t GF1_STOP = 0x02;      // written by the program
inline constexpr std::uint8_t GF1_DATA_16 = 0x04;   // voice control only
inline constexpr std::uint8_t GF1_ROLLOVER = 0x04;  // ramp control only; acts on the voice
inline constexpr std::uint8_t GF1_LOOP = 0x08;
inline constexpr std::uint8_t GF1_BIDIRECTIONAL = 0x10;
inline constexpr std::uint8_t GF1_IRQ_ENABLE = 0x20;
inline constexpr std::uint8_t GF1_DECREASING = 0x40;
inline constexpr std::uint8_t GF1_IRQ_PENDING = 0x80;

// Card memory: 1 MB, addressed by 20 bits.
inline constexpr std::uint32_t GF1_DRAM_SIZE = 1u << 20;
inline constexpr std::uint32_t GF1_DRAM_MASK = GF1_DRAM_SIZE - 1;

// Positions are 29-bit numbers: address bits 19..0 above 9 fraction bits. This is
// the high register's bits 12..0 followed by the low register's 16 bits, so the
// pair reads as one number.
inline constexpr int GF1_FRACTION_BITS = 9;
inline constexpr std::uint32_t GF1_POSITION_MASK = (1u << (20 + GF1_FRACTION_BITS)) - 1;

// The model's playback speed relative to the chip's: the position advances
// (frequency >> 1) * numerator / denominator units of 1/512 sample per frame. The
// remainder of that division is carried from frame to frame (Bresenham), so the
// ratio holds exactly over any run.
struct Gf1PitchRatio {
  std::uint32_t numerator = 1;
  std::uint32_t denominator = 1;
};

// Gain of one output side: out = (sample16 * multiplier) >> shift.
struct Gf1Gain {
  std::int32_t multiplier = 0;
  std::int32_t shift = 0;

  std::int32_t apply(std::int32_t sample16) const { return (sample16 * multiplier) >> shift; }
};

// The 12-bit log volume v (exponent e in bits 11..8, mantissa m in bits 7..0)
// after the pan offset of one side: (sample16 * (256 + m)) >> (24 - e). A volume
// pulled below 0 by the offset is clamped to 0, which still passes a trace (-1 for
// negative samples); only pan position 15 silences a side completely.
Gf1Gain gf1_gain(std::int32_t volume, int pan_position);

// What a meter reads of a voice: its 12-bit log volume (256 a halving of the
// amplitude, 0xFFF the loudest) and whether its position moves. A stopped voice
// holds one sample value, which is heard as nothing.
struct Gf1VoiceLevel {
  std::int32_t volume = 0;
  bool playing = false;
};

class Gf1Voice {
 public:
  // Register n (0x00..0x0D) as the program writes it: 16-bit registers take the
  // whole value, 8-bit ones the high byte (the data-high port).
  void write(std::uint8_t reg, std::uint16_t value, Gf1PitchRatio pitch);
  // Register n as read through 0x80 + n; 8-bit registers come in the high byte.
  std::uint16_t read(std::uint8_t reg) const;

  // Back to the state of a chip reset: every register cleared, voice and ramp stopped.
  void reset();

  // Adds `count` frames of this voice to the two mix buffers and advances its state.
  void render(const std::uint8_t* dram, std::int32_t* left, std::int32_t* right, int count,
              std::uint32_t pitch_denominator);
  // Advances its state by `count` frames exactly as render does, computing no output.
  void run_unheard(int count, std::uint32_t pitch_denominator);

  // A voice that neither moves nor ramps outputs the same value every frame.
  bool is_constant() const { return !moving() && !ramping(); }
  // The interpolated 16-bit sample at the current position (before the gain).
  std::int32_t sample(const std::uint8_t* dram) const;
  std::int32_t left_output(std::int32_t sample16) const { return gain_left_.apply(sample16); }
  std::int32_t right_output(std::int32_t sample16) const { return gain_right_.apply(sample16); }

  Gf1VoiceLevel level() const { return {volume_, moving()}; }
  std::uint8_t control() const { return control_; }
  std::uint8_t ramp_control() const { return ramp_control_; }
  void set_control(std::uint8_t value) { control_ = value; }
  void set_ramp_control(std::uint8_t value) { ramp_control_ = value; }

  // Whether the fields hold what the chip's own registers can (positions within the
  // card's memory, the volume in 12 bits, a pan position, a remainder below the
  // pitch ratio's denominator) and the derived ones (step, gains) follow from them:
  // a restored voice is checked with this before it plays.
  bool is_consistent(Gf1PitchRatio pitch) const;

  // Its fields one by one, for snapshots: `visit(field, ...)` on `voice`, const or not.
  template <class Self, class Visit>
  static auto fields(Self& v, Visit&& visit) {
    return visit(v.control_, v.frequency_, v.loop_start_, v.loop_end_, v.ramp_rate_, v.ramp_start_, v.ramp_end_,
                 v.volume_, v.position_, v.pan_, v.ramp_control_, v.position_rest_, v.step_, v.step_rest_,
                 v.ramp_clock_, v.gain_left_.multiplier, v.gain_left_.shift, v.gain_right_.multiplier,
                 v.gain_right_.shift);
  }

 private:
  bool moving() const { return (control_ & (GF1_STOPPED | GF1_STOP)) == 0; }
  bool ramping() const { return (ramp_control_ & (GF1_STOPPED | GF1_STOP)) == 0; }
  // How many of the next `most` frames move forward without ramping and without
  // reaching the loop end, and render for such frames.
  int steady_frames(int most) const;
  void render_steady(const std::uint8_t* dram, std::int32_t* left, std::int32_t* right, int count,
                     std::uint32_t pitch_denominator);
  // Frames that render_steady takes through each of its passes at once.
  static constexpr int STEADY_BLOCK_FRAMES = 512;
  // One frame's move of the position and the volume, after its output.
  void advance_frame(std::uint32_t pitch_denominator);
  void advance_position(std::uint32_t pitch_denominator);
  void pass_end(std::uint32_t next, std::uint32_t rest, std::uint32_t pitch_denominator);
  void pass_start(std::uint32_t next, std::uint32_t rest, std::uint32_t pitch_denominator);
  void step_ramp();
  void update_gains();
  void update_step(Gf1PitchRatio pitch);

  std::uint8_t control_ = GF1_STOPPED | GF1_STOP;       // 0x00
  std::uint16_t frequency_ = 0;                         // 0x01
  std::uint32_t loop_start_ = 0;                        // 0x02 / 0x03, 4 fraction bits kept
  std::uint32_t loop_end_ = 0;                          // 0x04 / 0x05, 4 fraction bits kept
  std::uint8_t ramp_rate_ = 0;                          // 0x06
  std::uint8_t ramp_start_ = 0;                         // 0x07
  std::uint8_t ramp_end_ = 0;                           // 0x08
  std::int32_t volume_ = 0;                             // 0x09, 12 bits
  std::uint32_t position_ = 0;                          // 0x0A / 0x0B
  std::uint8_t pan_ = 0;                                // 0x0C
  std::uint8_t ramp_control_ = GF1_STOPPED | GF1_STOP;  // 0x0D

  // Below the visible position: the remainder of the pitch ratio, in
  // 1/denominator of a position unit (always 0 at the chip's own scale).
  std::uint32_t position_rest_ = 0;
  std::uint32_t step_ = 0;        // whole position units per frame
  std::uint32_t step_rest_ = 0;   // plus this many 1/denominator units
  std::uint32_t ramp_clock_ = 0;  // frames since the last ramp step
  Gf1Gain gain_left_ = gf1_gain(0, 0);
  Gf1Gain gain_right_ = gf1_gain(0, 15);
};

}  // namespace pc
