// quib: the demo on an emulated PC. Chooses the host from the command line, runs
// the program on a fresh machine and returns its exit code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/export_module.h"
#include "app/options.h"
#include "app/output_checks.h"
#include "app/timeline_writer.h"
#include "core/startup.h"
#include "platform/hosts/live_host.h"
#include "platform/hosts/offline_host.h"
#include "platform/hosts/wav_writer.h"
#include "platform/machine.h"

namespace {

constexpr std::uint16_t CARD_BASE = 0x220;  // the probe finds it on its second try

int fail(const std::string& message) {
  std::fprintf(stderr, "quib: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quib::app;
  std::string error;
  const auto options = parse_options(argc, argv, error);
  if (!options) return fail(error);
  if (options->help) {
    std::fputs(HELP_TEXT, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("quib %s\n", QUIB_VERSION);
    return 0;
  }
  if (!options->export_module_file.empty()) {
    if (!export_module(options->export_module_file, error)) return fail(error);
    return 0;
  }
  if (!options->frames_dir.empty() && !check_writable_folder(options->frames_dir, error)) return fail(error);
  if (!options->wav_file.empty() && !check_writable_file(options->wav_file, error)) return fail(error);

  std::unique_ptr<pc::Host> host;
  pc::OfflineHost* offline = nullptr;
  if (options->offline()) {
    auto h = std::make_unique<pc::OfflineHost>(
        pc::OfflineHost::Options{options->frames_dir, options->every, !options->wav_file.empty()});
    offline = h.get();
    host = std::move(h);
  } else {
    auto live = std::make_unique<pc::LiveHost>(pc::LiveHost::Options{options->fullscreen, !options->no_sound});
    if (!live->ok()) return fail(live->error());
    host = std::move(live);
  }

  TimelineWriter timeline;
  if (!options->timeline_file.empty() && !timeline.open(options->timeline_file, error)) return fail(error);

  pc::Machine machine(*host, pc::MachineConfig{options->no_sound ? std::uint16_t{0} : CARD_BASE, false});
  if (options->esc_at_ms) {
    const pc::machine_ns at = *options->esc_at_ms * pc::NS_PER_MS;
    machine.schedule_key(at, pc::SCAN_ESC);
    machine.schedule_key(at + 100 * pc::NS_PER_MS, pc::SCAN_ESC | pc::BREAK_BIT);
  }
  if (!options->timeline_file.empty()) timeline.attach(machine);

  const int code = machine.run(&quib::program_entry);

  int status = code;
  if (!options->timeline_file.empty() && !timeline.finish(machine, error)) status = fail(error);
  if (offline != nullptr && !offline->error().empty()) status = fail("cannot save frames: " + offline->error());
  if (offline != nullptr && !options->wav_file.empty()) {
    offline->finish_sound(machine);
    if (!pc::write_wav(options->wav_file, offline->sound(), 48000, error)) status = fail(error);
  }
  return status;
}
