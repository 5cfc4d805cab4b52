// The GF1 synthesizer of the Gravis UltraSound, modelled at register level: the
// ports at the card's base, the register file of 32 voices, 1 MB of sample memory,
// and voice synthesis at the chip's own frame rate (617,400 / active voices).
//
// Every access carries the machine time at which it happens; the model renders the
// chip's output frames up to that moment before applying it, so the result does not
// depend on how often or in what chunks the host takes the output.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/chip_run.h"
#include "pc/gf1_voice.h"
#include "pc/machine_time.h"
#include "pc/state_bytes.h"

namespace pc {

// The chip's voice slots per second: with N active voices it computes 617,400 / N
// output frames a second.
inline constexpr std::int64_t GF1_SLOTS_PER_SECOND = 617'400;
// set_heard_voices: every voice in the mix, as at power-on.
inline constexpr std::uint32_t ALL_VOICES_HEARD = 0xFFFF'FFFFu;

class Gf1 {
 public:
  // How fast a frequency unit plays. `player`: one unit is 30.30 samples per
  // second at 20 voices, the scale the music player's pitch table is built on.
  // `chip`: one unit is FC / 1024 samples per frame, as the silicon does it (30,870
  // / 1024 = 30.146 samples per second at 20 voices, 0.5 % lower).
  enum class PitchScale { player, chip };

  Gf1();
  explicit Gf1(PitchScale scale);

  // Port offsets from the card's base: 0x000 mix control / delay, 0x006 interrupt
  // status, 0x102 voice select, 0x103 register select, 0x104 data low (16-bit),
  // 0x105 data high, 0x107 DRAM data.
  std::uint8_t read8(std::uint16_t offset, machine_ns now);
  std::uint16_t read16(std::uint16_t offset, machine_ns now);
  void write8(std::uint16_t offset, std::uint8_t value, machine_ns now);
  void write16(std::uint16_t offset, std::uint16_t value, machine_ns now);

  // Renders output frames up to `now`.
  void advance(machine_ns now);
  // Moves the rendered stereo frames (interleaved left, right) to the end of `out`.
  void take_output(std::vector<std::int16_t>& out);
  // Forgets the rendered frames nobody takes.
  void drop_output() { output_.clear(); }
  // While nobody listens (a run skipping ahead), the voices move and ramp exactly
  // as they would but their samples are not computed: the output is silence.
  void set_unheard(bool unheard) { unheard_ = unheard; }
  bool unheard() const { return unheard_; }
  // Which voices the mix sums (bit v for voice v; all by default). A voice left out
  // runs, loops, ramps and raises its interrupts exactly as before: only its output
  // is missing from the sum, so the player and everything it drives stay as they are.
  void set_heard_voices(std::uint32_t mask) { heard_voices_ = mask; }
  std::uint32_t heard_voices() const { return heard_voices_; }
  // The current output frame rate in Hz (it follows the active-voice register).
  double frame_rate() const;
  // The frame clock's current run, for the frames taken so far (see ChipRun).
  ChipRun run() const { return {run_start_, active_voices_, run_frames_}; }

  // Inspection, for tests and tools.
  int active_voices() const { return active_voices_; }
  // Frames rendered since power-on.
  std::int64_t frames_rendered() const { return frames_rendered_; }
  // Voice `index`'s (0..31) interpolated 16-bit sample at its current position, before gain.
  std::int32_t voice_sample(int index) const;
  // Voice `index`'s (0..31) level as the chip plays it now, for meters.
  Gf1VoiceLevel voice_level(int index) const { return voices_[static_cast<std::size_t>(index)].level(); }

  // Registers, voices, sample memory, frame timing and the output not yet taken,
  // for snapshots. Whether anybody listens, and to which voices, is the host's and
  // stays as it is; restoring changes nothing when the bytes do not hold a whole
  // chip, or one whose registers and frame clock the chip could not have at
  // machine time `now`.
  void save_state(StateWriter& out) const;
  bool restore_state(StateReader& in, machine_ns now);

 private:
  void render_frames(std::int64_t count);
  void render_chunk(std::int16_t* out, int count);
  void write_register(std::uint16_t value, machine_ns now);
  std::uint16_t read_register(bool with_side_effects);
  void set_active_voices(std::uint8_t value, machine_ns now);
  void reset_chip(machine_ns now);
  std::uint32_t dram_address() const;
  std::uint8_t irq_status() const;
  std::uint8_t take_voice_irq();
  bool output_enabled() const;
  bool heard(int voice) const;
  // For a restored chip: whether every register and the frame clock hold what the
  // chip could at machine time `now`.
  bool is_consistent(machine_ns now) const;
  bool frame_clock_fits(machine_ns now) const;

  Gf1PitchRatio pitch_;
  std::vector<std::uint8_t> dram_;
  std::array<Gf1Voice, 32> voices_{};

  std::uint8_t voice_select_ = 0;
  std::uint8_t register_select_ = 0;
  std::uint8_t data_low_latch_ = 0;
  std::uint16_t dram_address_low_ = 0;       // register 0x43
  std::uint8_t dram_address_high_ = 0;       // register 0x44, bits 3..0
  std::uint8_t reset_register_ = 0;          // register 0x4C; power-on holds the chip in reset
  std::uint8_t active_register_ = 0xCD;      // register 0x0E: 14 voices
  std::array<std::uint16_t, 16> globals_{};  // the other registers 0x40..0x4F, as written
  // Mix control at the base: bit 1 turns the line output off. The card powers on
  // with its output off; the program switches it on.
  std::uint8_t mix_control_ = 0x03;

  // Frame timing. The chip's frame clock restarts when the voice count changes;
  // frame k of the current run is computed at run_start_ + k * active / 617,400 s.
  int active_voices_ = 14;
  machine_ns run_start_ = 0;
  std::int64_t run_frames_ = 0;
  machine_ns next_frame_time_ = 0;  // when frame run_frames_ + 1 of the run is due
  std::int64_t frames_rendered_ = 0;
  bool unheard_ = false;
  std::uint32_t heard_voices_ = ALL_VOICES_HEARD;

  std::vector<std::int16_t> output_;
};

}  // namespace pc
