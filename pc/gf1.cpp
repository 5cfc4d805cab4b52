#include "pc/gf1.h"

#include <algorithm>

namespace pc {

namespace {

// The chip's master clock over 32: one frame takes one slot per active voice, so
// 617,400 / N frames per second (20 voices: 30,870 Hz; 14: 44,100 Hz).
constexpr int GF1_VOICES = 32;
constexpr int GF1_MIN_ACTIVE_VOICES = 14;

// The player's pitch table counts one frequency unit as 30.30 samples per second
// at 20 voices; the chip plays 30,870 / 1024 = 30.146 (8.8 cents flat). The model
// keeps the player's scale by playing every voice faster by
// 30.30 * 1024 / 30,870 = 31,027.2 / 30,870 = 25,856 / 25,725 (exactly, reduced),
// at any voice count, so only the pitch differs from the chip, not the timing.
constexpr Gf1PitchRatio PLAYER_PITCH{25'856, 25'725};
constexpr Gf1PitchRatio CHIP_PITCH{1, 1};

// Port offsets from the base.
constexpr std::uint16_t MIX_CONTROL = 0x000;
constexpr std::uint16_t IRQ_STATUS = 0x006;
constexpr std::uint16_t VOICE_SELECT = 0x102;
constexpr std::uint16_t REGISTER_SELECT = 0x103;
constexpr std::uint16_t DATA_LOW = 0x104;
constexpr std::uint16_t DATA_HIGH = 0x105;
constexpr std::uint16_t DRAM_DATA = 0x107;

// Register numbers outside the voice registers 0x00..0x0D.
constexpr std::uint8_t ACTIVE_VOICES = 0x0E;
constexpr std::uint8_t DRAM_ADDRESS_LOW = 0x43;
constexpr std::uint8_t DRAM_ADDRESS_HIGH = 0x44;
constexpr std::uint8_t RESET = 0x4C;
constexpr std::uint8_t READ_VOICE_FIRST = 0x80;  // 0x80 + n reads voice register n
constexpr std::uint8_t READ_VOICE_LAST = 0x8D;
constexpr std::uint8_t READ_ACTIVE_VOICES = 0x8E;
constexpr std::uint8_t READ_VOICE_IRQ = 0x8F;

// Reset register bits: 0 runs the chip (clear: held in reset), 1 enables the
// output converter.
constexpr std::uint8_t RESET_RUN = 0x01;
constexpr std::uint8_t RESET_DAC_ON = 0x02;
// Mix control bit 1: line output off.
constexpr std::uint8_t MIX_OUTPUT_OFF = 0x02;
// Interrupt status bits at base + 6.
constexpr std::uint8_t IRQ_STATUS_WAVE = 0x20;
constexpr std::uint8_t IRQ_STATUS_RAMP = 0x40;

// Frames mixed in one pass over the voices.
constexpr int CHUNK_FRAMES = 512;

// The most output a snapshot may hold that nobody has taken yet (stereo samples).
constexpr std::size_t MAX_OUTPUT_SAMPLES = std::size_t{1} << 24;

constexpr std::uint8_t high_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }
constexpr std::uint8_t low_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value); }

// The only clip: once, on the sum of all voices, at unity gain.
constexpr std::int16_t clip16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// The two sides' sums as interleaved 16-bit frames. Most chunks never reach the
// clip: a sum within 16 bits moved up by 32768 has no bit above bit 15, and then
// the clip changes nothing and the frames are narrowed as they are.
void interleave_clipped(const std::int32_t* left, const std::int32_t* right, std::int16_t* out, int count) {
  std::uint32_t reach = 0;
  for (int i = 0; i < count; ++i) {
    reach |= (static_cast<std::uint32_t>(left[i]) + 32768u) | (static_cast<std::uint32_t>(right[i]) + 32768u);
  }
  if ((reach >> 16) == 0) {
    for (int i = 0; i < count; ++i) {
      out[2 * i] = static_cast<std::int16_t>(left[i]);
      out[2 * i + 1] = static_cast<std::int16_t>(right[i]);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    out[2 * i] = clip16(left[i]);
    out[2 * i + 1] = clip16(right[i]);
  }
}

}  // namespace

Gf1::Gf1() : Gf1(PitchScale::player) {}

Gf1::Gf1(PitchScale scale) : pitch_(scale == PitchScale::player ? PLAYER_PITCH : CHIP_PITCH), dram_(GF1_DRAM_SIZE, 0) {}

// ---- Timing and synthesis -------------------------------------------------------

void Gf1::advance(machine_ns now) {
  // Most port accesses fall between two frames: nothing to render.
  if (now < next_frame_time_) return;
  const std::int64_t due = periods_begun(now - run_start_, active_voices_, GF1_SLOTS_PER_SECOND);
  if (due > run_frames_) {
    render_frames(due - run_frames_);
    run_frames_ = due;
  }
  next_frame_time_ = run_start_ + period_time(run_frames_ + 1, active_voices_, GF1_SLOTS_PER_SECOND);
}

void Gf1::render_frames(std::int64_t count) {
  while (count > 0) {
    const int n = static_cast<int>(std::min<std::int64_t>(count, CHUNK_FRAMES));
    const std::size_t at = output_.size();
    output_.resize(at + 2 * static_cast<std::size_t>(n));
    render_chunk(output_.data() + at, n);
    frames_rendered_ += n;
    count -= n;
  }
}

void Gf1::render_chunk(std::int16_t* out, int count) {
  // Held in reset, the chip is silent and its voices stand still; the frame clock
  // keeps running so the output stays in step with machine time.
  if ((reset_register_ & RESET_RUN) == 0) {
    std::fill(out, out + 2 * count, std::int16_t{0});
    return;
  }
  if (unheard_) {
    for (int v = 0; v < active_voices_; ++v) {
      Gf1Voice& voice = voices_[static_cast<std::size_t>(v)];
      if (!voice.is_constant()) voice.run_unheard(count, pitch_.denominator);
    }
    std::fill(out, out + 2 * count, std::int16_t{0});
    return;
  }
  // A voice that neither moves nor ramps adds the same value to every frame (the
  // player's 14 idle voices sit at silence volume that way): sum those once, and
  // start the chunk's mix from that sum rather than from zero.
  const std::uint8_t* dram = dram_.data();
  std::int32_t constant_left = 0;
  std::int32_t constant_right = 0;
  for (int v = 0; v < active_voices_; ++v) {
    const Gf1Voice& voice = voices_[static_cast<std::size_t>(v)];
    if (!voice.is_constant() || !heard(v)) continue;
    const std::int32_t s = voice.sample(dram);
    constant_left += voice.left_output(s);
    constant_right += voice.right_output(s);
  }
  std::int32_t left[CHUNK_FRAMES];
  std::int32_t right[CHUNK_FRAMES];
  std::fill(left, left + count, constant_left);
  std::fill(right, right + count, constant_right);
  for (int v = 0; v < active_voices_; ++v) {
    Gf1Voice& voice = voices_[static_cast<std::size_t>(v)];
    if (voice.is_constant()) continue;
    // A voice left out of the mix moves on exactly as a rendered one does.
    if (heard(v))
      voice.render(dram, left, right, count, pitch_.denominator);
    else
      voice.run_unheard(count, pitch_.denominator);
  }
  // With the converter or the line output off, the voices still run unheard.
  if (!output_enabled()) {
    std::fill(out, out + 2 * count, std::int16_t{0});
    return;
  }
  interleave_clipped(left, right, out, count);
}

bool Gf1::heard(int voice) const { return ((heard_voices_ >> voice) & 1u) != 0; }

bool Gf1::output_enabled() const {
  return (reset_register_ & RESET_DAC_ON) != 0 && (mix_control_ & MIX_OUTPUT_OFF) == 0;
}

void Gf1::take_output(std::vector<std::int16_t>& out) {
  out.insert(out.end(), output_.begin(), output_.end());
  output_.clear();
}

double Gf1::frame_rate() const { return static_cast<double>(GF1_SLOTS_PER_SECOND) / active_voices_; }

std::int32_t Gf1::voice_sample(int index) const {
  return voices_[static_cast<std::size_t>(index)].sample(dram_.data());
}

// ---- Ports ----------------------------------------------------------------------

void Gf1::write8(std::uint16_t offset, std::uint8_t value, machine_ns now) {
  // Whatever the access, the frames before it are rendered with the old state.
  advance(now);
  switch (offset) {
    case MIX_CONTROL: mix_control_ = value; break;
    case VOICE_SELECT: voice_select_ = value & (GF1_VOICES - 1); break;
    case REGISTER_SELECT: register_select_ = value; break;
    case DATA_LOW: data_low_latch_ = value; break;  // only latched: the high byte writes
    case DATA_HIGH: write_register(static_cast<std::uint16_t>(value << 8 | data_low_latch_), now); break;
    case DRAM_DATA: dram_[dram_address()] = value; break;
    default: break;
  }
}

void Gf1::write16(std::uint16_t offset, std::uint16_t value, machine_ns now) {
  if (offset == DATA_LOW) {
    advance(now);
    data_low_latch_ = low_byte(value);
    write_register(value, now);
    return;
  }
  // Any other word access is two byte accesses at offset and offset + 1.
  write8(offset, low_byte(value), now);
  write8(static_cast<std::uint16_t>(offset + 1), high_byte(value), now);
}

std::uint8_t Gf1::read8(std::uint16_t offset, machine_ns now) {
  advance(now);
  switch (offset) {
    case IRQ_STATUS: return irq_status();
    case VOICE_SELECT: return voice_select_;
    case REGISTER_SELECT: return register_select_;
    case DATA_LOW: return low_byte(read_register(false));
    case DATA_HIGH: return high_byte(read_register(true));
    case DRAM_DATA: return dram_[dram_address()];
    default: return 0xFF;  // nothing drives the bus (the mix control is write-only)
  }
}

std::uint16_t Gf1::read16(std::uint16_t offset, machine_ns now) {
  if (offset == DATA_LOW) {
    advance(now);
    return read_register(true);
  }
  const std::uint8_t low = read8(offset, now);
  return static_cast<std::uint16_t>(low | read8(static_cast<std::uint16_t>(offset + 1), now) << 8);
}

// ---- Registers ------------------------------------------------------------------

void Gf1::write_register(std::uint16_t value, machine_ns now) {
  const std::uint8_t reg = register_select_;
  if (reg <= 0x0D) {
    voices_[voice_select_].write(reg, value, pitch_);
  } else if (reg == ACTIVE_VOICES) {
    set_active_voices(high_byte(value), now);
  } else if (reg == DRAM_ADDRESS_LOW) {
    dram_address_low_ = value;
  } else if (reg == DRAM_ADDRESS_HIGH) {
    dram_address_high_ = high_byte(value) & 0x0F;
  } else if (reg == RESET) {
    reset_register_ = high_byte(value);
    if ((reset_register_ & RESET_RUN) == 0) reset_chip(now);
  } else if (reg >= 0x40 && reg <= 0x4F) {
    globals_[reg - 0x40u] = value;
  }
}

std::uint16_t Gf1::read_register(bool with_side_effects) {
  const std::uint8_t reg = register_select_;
  if (reg >= READ_VOICE_FIRST && reg <= READ_VOICE_LAST) {
    return voices_[voice_select_].read(static_cast<std::uint8_t>(reg - READ_VOICE_FIRST));
  }
  switch (reg) {
    case READ_ACTIVE_VOICES: return static_cast<std::uint16_t>(active_register_ << 8);
    case READ_VOICE_IRQ: return with_side_effects ? static_cast<std::uint16_t>(take_voice_irq() << 8) : 0;
    case DRAM_ADDRESS_LOW: return dram_address_low_;
    case DRAM_ADDRESS_HIGH: return static_cast<std::uint16_t>(dram_address_high_ << 8);
    case RESET: return static_cast<std::uint16_t>(reset_register_ << 8);
    default:
      // DMA control (0x41) and sampling control (0x49) read back as written; their
      // interrupt flags, which a read clears, are never raised here (no DMA, no
      // sampling).
      if (reg >= 0x40 && reg <= 0x4F) return globals_[reg - 0x40u];
      return 0;
  }
}

void Gf1::set_active_voices(std::uint8_t value, machine_ns now) {
  active_register_ = value;
  // Bits 4..0 hold N - 1; the chip runs at least 14 voices.
  const int count = std::max((value & 0x1F) + 1, GF1_MIN_ACTIVE_VOICES);
  if (count == active_voices_) return;
  // The frame clock restarts at the new rate from this moment.
  active_voices_ = count;
  run_start_ = now;
  run_frames_ = 0;
  next_frame_time_ = run_start_ + period_time(1, active_voices_, GF1_SLOTS_PER_SECOND);
}

void Gf1::reset_chip(machine_ns now) {
  // A reset clears the register file (voices stopped, 14 active voices); the card
  // memory and the board's mix control keep their contents.
  for (Gf1Voice& voice : voices_) voice.reset();
  globals_.fill(0);
  dram_address_low_ = 0;
  dram_address_high_ = 0;
  set_active_voices(0xC0 | (GF1_MIN_ACTIVE_VOICES - 1), now);
}

std::uint32_t Gf1::dram_address() const {
  return (static_cast<std::uint32_t>(dram_address_high_) << 16 | dram_address_low_) & GF1_DRAM_MASK;
}

std::uint8_t Gf1::irq_status() const {
  std::uint8_t status = 0;
  for (int v = 0; v < active_voices_; ++v) {
    const Gf1Voice& voice = voices_[static_cast<std::size_t>(v)];
    if (voice.control() & GF1_IRQ_PENDING) status |= IRQ_STATUS_WAVE;
    if (voice.ramp_control() & GF1_IRQ_PENDING) status |= IRQ_STATUS_RAMP;
  }
  return status;
}

std::uint8_t Gf1::take_voice_irq() {
  // Register 0x8F: the lowest voice with an interrupt pending, in bits 4..0, with
  // bit 7 clear for its wave interrupt and bit 6 clear for its ramp interrupt
  // (both active low). Reading clears that voice's flags. Nothing pending: 0xFF.
  for (int v = 0; v < active_voices_; ++v) {
    Gf1Voice& voice = voices_[static_cast<std::size_t>(v)];
    const bool wave = (voice.control() & GF1_IRQ_PENDING) != 0;
    const bool ramp = (voice.ramp_control() & GF1_IRQ_PENDING) != 0;
    if (!wave && !ramp) continue;
    voice.set_control(static_cast<std::uint8_t>(voice.control() & ~GF1_IRQ_PENDING));
    voice.set_ramp_control(static_cast<std::uint8_t>(voice.ramp_control() & ~GF1_IRQ_PENDING));
    return static_cast<std::uint8_t>(0x20 | v | (wave ? 0 : 0x80) | (ramp ? 0 : 0x40));
  }
  return 0xFF;
}

void Gf1::save_state(StateWriter& out) const {
  out.put(pitch_);
  out.put_vector(dram_);
  for (const Gf1Voice& voice : voices_)
    Gf1Voice::fields(voice, [&out](const auto&... fields) { out.put_fields(fields...); });
  out.put(voice_select_);
  out.put(register_select_);
  out.put(data_low_latch_);
  out.put(dram_address_low_);
  out.put(dram_address_high_);
  out.put(reset_register_);
  out.put(active_register_);
  out.put(globals_);
  out.put(mix_control_);
  out.put(active_voices_);
  out.put(run_start_);
  out.put(run_frames_);
  out.put(next_frame_time_);
  out.put(frames_rendered_);
  out.put_vector(output_);
}

bool Gf1::restore_state(StateReader& in, machine_ns now) {
  Gf1 chip;
  chip.unheard_ = unheard_;
  chip.heard_voices_ = heard_voices_;
  const bool whole =
      in.get(chip.pitch_) && in.get_vector(chip.dram_, GF1_DRAM_SIZE) && chip.dram_.size() == GF1_DRAM_SIZE &&
      std::all_of(chip.voices_.begin(), chip.voices_.end(),
                  [&in](Gf1Voice& voice) {
                    return Gf1Voice::fields(voice, [&in](auto&... fields) { return in.get_fields(fields...); });
                  }) &&
      in.get(chip.voice_select_) && in.get(chip.register_select_) && in.get(chip.data_low_latch_) &&
      in.get(chip.dram_address_low_) && in.get(chip.dram_address_high_) && in.get(chip.reset_register_) &&
      in.get(chip.active_register_) && in.get(chip.globals_) && in.get(chip.mix_control_) &&
      in.get(chip.active_voices_) && in.get(chip.run_start_) && in.get(chip.run_frames_) &&
      in.get(chip.next_frame_time_) && in.get(chip.frames_rendered_) && in.get_vector(chip.output_, MAX_OUTPUT_SAMPLES);
  if (!whole || !chip.is_consistent(now)) return false;
  *this = std::move(chip);
  return true;
}

bool Gf1::is_consistent(machine_ns now) const {
  const bool known_pitch =
      (pitch_.numerator == PLAYER_PITCH.numerator && pitch_.denominator == PLAYER_PITCH.denominator) ||
      (pitch_.numerator == CHIP_PITCH.numerator && pitch_.denominator == CHIP_PITCH.denominator);
  if (!known_pitch || dram_.size() != GF1_DRAM_SIZE || output_.size() % 2 != 0) return false;
  if (voice_select_ >= GF1_VOICES || dram_address_high_ > 0x0F) return false;
  if (active_voices_ != std::max((active_register_ & 0x1F) + 1, GF1_MIN_ACTIVE_VOICES)) return false;
  const Gf1PitchRatio pitch = pitch_;
  return std::all_of(voices_.begin(), voices_.end(), [pitch](const Gf1Voice& v) { return v.is_consistent(pitch); }) &&
         frame_clock_fits(now);
}

bool Gf1::frame_clock_fits(machine_ns now) const {
  // The run began by `now`, has rendered its frames up to about `now` (at most a
  // second behind, which advance then catches up), and the next frame's time is the
  // one advance computes.
  if (run_start_ < 0 || run_start_ > now || run_frames_ < 0 || frames_rendered_ < run_frames_) return false;
  const std::int64_t due = periods_begun(now - run_start_, active_voices_, GF1_SLOTS_PER_SECOND);
  const std::int64_t most_behind = GF1_SLOTS_PER_SECOND / active_voices_;
  if (run_frames_ > due + 1 || run_frames_ < due - most_behind) return false;
  if (frames_rendered_ > periods_begun(now, GF1_MIN_ACTIVE_VOICES, GF1_SLOTS_PER_SECOND) + GF1_VOICES) return false;
  return next_frame_time_ == run_start_ + period_time(run_frames_ + 1, active_voices_, GF1_SLOTS_PER_SECOND);
}

}  // namespace pc
