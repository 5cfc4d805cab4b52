#include "pc/machine.h"

#include <cstring>
#include <stdexcept>

namespace pc {

namespace {
thread_local Machine* current_machine = nullptr;
}

Machine::Machine(Host& host, MachineConfig config)
    : host_(host),
      config_(config),
      dos_(host),
      keyboard_(config.key_pending_at_start),
      snapshot_(std::make_unique<Snapshot>()) {
  vectors_[TIMER_VECTOR] = &Bios::timer_handler;
  vectors_[KEYBOARD_VECTOR] = &Bios::keyboard_handler;
  if (config_.gf1_base != 0) gf1_ = std::make_unique<Gf1>();
  previous_current_ = current_machine;
  current_machine = this;
}

Machine::~Machine() { current_machine = previous_current_; }

Machine& Machine::current() {
  if (current_machine == nullptr) throw std::logic_error("no emulated machine on this thread");
  return *current_machine;
}

int Machine::run(void (*program)()) {
  Machine* outer = current_machine;
  current_machine = this;
  int code = 0;
  try {
    program();
    code = 0;  // the program's entry never returns; if it did, DOS would end it with 0
  } catch (const ProgramExit& exit) {
    code = exit.return_code;
  }
  current_machine = outer;
  return code;
}

// ---- Time ---------------------------------------------------------------------

void Machine::advance_to(machine_ns t) {
  for (;;) {
    const machine_ns timer_due = pit_.next_due();
    const machine_ns retrace_due = retrace_start(next_retrace_);
    const machine_ns key_due = keyboard_.has_arrival() ? keyboard_.next_arrival() : t + 1;
    const machine_ns next = std::min({timer_due, retrace_due, key_due});
    if (next > t) break;
    if (next > now_) now_ = next;
    if (timer_due == next) {
      pit_.delivered();
      raise(InterruptController::IRQ_TIMER);
    } else if (retrace_due == next) {
      take_snapshot(next_retrace_++);
      if (after_retrace_start) after_retrace_start(next_retrace_ - 1);
    } else {
      keyboard_.arrive_next();
      raise(InterruptController::IRQ_KEYBOARD);
    }
  }
  if (t > now_) now_ = t;
}

void Machine::schedule_key(machine_ns t, std::uint8_t code) { keyboard_.schedule(t < now_ ? now_ : t, code); }

void Machine::press_key_now(std::uint8_t code) {
  keyboard_.arrive(code);
  raise(InterruptController::IRQ_KEYBOARD);
}

void Machine::take_snapshot(std::int64_t index) {
  if (!host_.wants_frames()) return;
  Snapshot& s = *snapshot_;
  s.index = index;
  s.time = now_;
  s.text_mode = vga_.mode != VIDEO_MODE_13H;
  std::memcpy(s.pixels.data(), vga_.memory.data(), s.pixels.size());
  s.dac = vga_.dac;
  host_.frame(s);
}

const Snapshot* Machine::snapshot_begun_now() const {
  const Snapshot& s = *snapshot_;
  const bool taken_now = s.index == next_retrace_ - 1 && s.index > 0 && s.time == now_;
  return taken_now ? &s : nullptr;
}

// ---- Interrupts -----------------------------------------------------------------

void Machine::raise(int irq) {
  interrupt_controller_.raise(irq);
  service_interrupts();
}

void Machine::enable_interrupts() {
  interrupts_enabled_ = true;
  service_interrupts();
}

void Machine::service_interrupts() {
  // A handler may have enabled interrupts and left others pending: after each one,
  // the controller is asked again.
  while (interrupts_enabled_) {
    const int irq = interrupt_controller_.next();
    if (irq == InterruptController::NONE) break;
    interrupt_controller_.acknowledge(irq);
    interrupts_enabled_ = false;  // the CPU clears IF on entry; IRET restores it
    struct Leave {
      Machine& m;
      int line;
      ~Leave() {
        m.interrupt_controller_.end(line);
        m.interrupts_enabled_ = true;
      }
    } leave{*this, irq};
    vectors_[InterruptController::vector_of(irq)]();
    if (irq == InterruptController::IRQ_TIMER && after_timer_interrupt) after_timer_interrupt();
  }
}

// ---- The bus --------------------------------------------------------------------

bool Machine::owns_gf1_port(std::uint16_t port) const {
  if (!gf1_) return false;
  const int offset = port - config_.gf1_base;
  return (offset >= 0 && offset <= 0x00F) || (offset >= 0x100 && offset <= 0x10F);
}

std::uint8_t Machine::read_input_status() {
  // A poll at the same machine time as the previous one means the program is
  // spinning on the bit: let time pass to the next edge instead of spinning. So a
  // retrace pulse ends at most one wait, as on hardware where a frame's work always
  // outlasts the pulse.
  if (now_ == last_status_read_) {
    const machine_ns behind = host_.catch_up_time(now_);
    if (behind > Vga::next_edge(now_)) advance_to(behind);
    advance_to(Vga::next_edge(now_));
    host_.paced(*this, now_);
  }
  last_status_read_ = now_;
  // Bit 3: vertical retrace; bit 0: display disabled (set during the retrace too).
  return Vga::in_retrace(now_) ? 0x09 : 0x00;
}

std::uint8_t Machine::in8(std::uint16_t port) {
  std::uint8_t value = 0xFF;
  if (port == VGA_INPUT_STATUS) {
    value = read_input_status();
  } else if (port == KEYBOARD_DATA) {
    value = keyboard_.read_data();
  } else if (owns_gf1_port(port)) {
    value = gf1_->read8(static_cast<std::uint16_t>(port - config_.gf1_base), now_);
  }
  if (on_port_access) on_port_access(port, value, 8, false);
  service_interrupts();
  return value;
}

std::uint16_t Machine::in16(std::uint16_t port) {
  std::uint16_t value = 0xFFFF;
  if (owns_gf1_port(port)) {
    value = gf1_->read16(static_cast<std::uint16_t>(port - config_.gf1_base), now_);
  } else {
    value = static_cast<std::uint16_t>(in8(port) | in8(static_cast<std::uint16_t>(port + 1)) << 8);
    return value;
  }
  if (on_port_access) on_port_access(port, value, 16, false);
  service_interrupts();
  return value;
}

void Machine::out8(std::uint16_t port, std::uint8_t value) {
  if (on_port_access) on_port_access(port, value, 8, true);
  switch (port) {
    case VGA_DAC_WRITE_INDEX: vga_.write_dac_index(value); break;
    case VGA_DAC_DATA: vga_.write_dac_data(value); break;
    case PIT_COMMAND: pit_.write_command(value); break;
    case PIT_CHANNEL0: pit_.write_channel0(value, now_); break;
    case PIC_COMMAND: break;  // end of interrupt: delivery is tracked per handler run
    default:
      if (owns_gf1_port(port)) gf1_->write8(static_cast<std::uint16_t>(port - config_.gf1_base), value, now_);
      break;
  }
  service_interrupts();
}

void Machine::out16(std::uint16_t port, std::uint16_t value) {
  if (owns_gf1_port(port)) {
    if (on_port_access) on_port_access(port, value, 16, true);
    gf1_->write16(static_cast<std::uint16_t>(port - config_.gf1_base), value, now_);
    service_interrupts();
    return;
  }
  out8(port, static_cast<std::uint8_t>(value));
  out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

// ---- Snapshots ------------------------------------------------------------------

void Machine::save_state(std::vector<std::uint8_t>& out) const {
  // Room for it all at once: the arena and the card's memory are most of it.
  out.reserve(out.size() + sizeof vga_ + CONVENTIONAL_PARAGRAPHS * 16u + GF1_DRAM_SIZE + (64u << 10));
  StateWriter w(out);
  const auto put_fields = [&w](const auto&... fields) { w.put_fields(fields...); };
  w.put(now_);
  Dos::fields(dos_, put_fields);
  Vga::fields(vga_, put_fields);
  Pit::fields(pit_, put_fields);
  dos_.memory().save_state(w);
  w.put(gf1_ != nullptr);
  if (gf1_) gf1_->save_state(w);
  w.put(interrupts_enabled_);
  InterruptController::fields(interrupt_controller_, put_fields);
  Keyboard::fields(keyboard_, put_fields);
  Bios::fields(bios_, put_fields);
  w.put(next_retrace_);
  w.put(last_status_read_);
}

namespace {

// The longest a run can have been going when a snapshot is taken: the show is a
// few minutes long, and no bound below the hours a host may leave it running.
constexpr machine_ns MOST_MACHINE_TIME = 4 * 3600 * NS_PER_SECOND;

}  // namespace

bool Machine::restore_state(const std::vector<std::uint8_t>& bytes, std::string& error) {
  // Everything is read into copies and checked first: a snapshot that does not fit
  // changes nothing.
  StateReader r(bytes.data(), bytes.size());
  machine_ns now = 0, last_status_read = 0;
  bool has_card = false, interrupts_enabled = false;
  Dos dos(host_);
  auto vga = std::make_unique<Vga>();
  Pit pit;
  auto card = std::make_unique<Gf1>();
  InterruptController interrupt_controller;
  Keyboard keyboard;
  Bios bios;
  std::int64_t next_retrace = 0;
  const auto get_fields = [&r](auto&... fields) { return r.get_fields(fields...); };
  // One line: a bool's byte that is neither 0 nor 1, bytes that end too soon, or
  // what the check found.
  const auto refuse = [&error, &r](const char* what) {
    const char* problem = r.failed_at_a_bool() ? "has a bool that is neither 0 nor 1"
                          : r.failed()         ? "is incomplete"
                                               : what;
    error = std::string("the machine's part of the snapshot ") + problem;
    return false;
  };
  if (!r.get(now) || !Dos::fields(dos, get_fields)) return refuse("is incomplete");
  if (now < 0 || now > MOST_MACHINE_TIME) return refuse("has a machine time out of range");
  if (!Vga::fields(*vga, get_fields) || !vga->is_consistent()) return refuse("has a damaged VGA state");
  if (!Pit::fields(pit, get_fields) || !pit.is_consistent(now)) return refuse("has a damaged timer state");
  if (!dos.memory().restore_state(r)) return refuse("has a damaged DOS arena");
  if (!r.get(has_card)) return refuse("is incomplete");
  if (has_card != (gf1_ != nullptr)) {
    error = has_card ? "the snapshot was taken with the sound card, and this run has none"
                     : "the snapshot was taken without the sound card, and this run has one";
    return false;
  }
  if (has_card && !card->restore_state(r, now)) return refuse("has a damaged sound card state");
  const bool read = r.get(interrupts_enabled) && InterruptController::fields(interrupt_controller, get_fields) &&
                    Keyboard::fields(keyboard, get_fields) && Bios::fields(bios, get_fields) && r.get(next_retrace) &&
                    r.get(last_status_read) && r.at_end();
  if (!read) return refuse("is longer than a machine's state");
  if (!keyboard.is_consistent()) return refuse("has a BIOS key count out of range");
  // Retraces delivered up to about `now`, as the timer's interrupts are.
  const bool retraces_fit = next_retrace >= 0 && next_retrace <= Vga::retraces_begun(now) + 1 &&
                            retrace_start(next_retrace) >= now - NS_PER_SECOND;
  // The status register's last read: -1 for none yet.
  if (!retraces_fit || !bios.is_consistent() || last_status_read < -1 || last_status_read > now)
    return refuse("has a clock out of range");
  now_ = now;
  dos_.restore_from(dos);
  vga_ = *vga;
  pit_ = pit;
  if (gf1_) {
    // Whether anybody listens, and to which voices, is the host's and stays.
    card->set_unheard(gf1_->unheard());
    card->set_heard_voices(gf1_->heard_voices());
    *gf1_ = std::move(*card);
  }
  interrupts_enabled_ = interrupts_enabled;
  interrupt_controller_ = interrupt_controller;
  keyboard_.restore_from(keyboard);
  bios_ = bios;
  next_retrace_ = next_retrace;
  last_status_read_ = last_status_read;
  return true;
}

}  // namespace pc
