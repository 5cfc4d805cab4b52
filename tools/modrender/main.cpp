// quib-modrender: renders the demo's module (or any module file) with libopenmpt
// to a 48 kHz stereo WAV and prints what it measured.
//
//   quib-modrender OUT.wav [--mod FILE] [--solo CHANNEL]
//
// Without --mod it renders the embedded assets::module_file. --solo mutes every
// other channel, to weigh one part of the mix. It plays one pass (libopenmpt
// stops where the song would start over) and reports the length, the song
// positions played, the peak and clipping, and the level of each position.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "hosts/wav_writer.h"

namespace {

// The renderer, the WAV writer and the frame-to-seconds sums share this rate, so pitch, playing
// speed and printed times change together.
constexpr int RATE = 48000;
// Frames asked for per read. The song position is looked at only between reads, so this is also
// how finely position starts are timed.
constexpr std::size_t BLOCK = 480;  // 10 ms

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes an amplitude, not a power, hence the factor 20: 1.0 gives 0 dB and 0.5 about -6.0. Silence
// has no logarithm and prints as -999.
double decibels(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -999.0; }

}  // namespace

int main(int argc, char** argv) {
  std::string out_path;
  std::string mod_path;
  int solo = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--mod" && i + 1 < argc) {
      mod_path = argv[++i];
    } else if (a == "--solo" && i + 1 < argc) {
      solo = std::stoi(argv[++i]);
    } else if (out_path.empty() && a[0] != '-') {
      out_path = a;
    } else {
      std::fprintf(stderr, "usage: quib-modrender OUT.wav [--mod FILE] [--solo CHANNEL]\n");
      return 2;
    }
  }
  if (out_path.empty()) {
    std::fprintf(stderr, "usage: quib-modrender OUT.wav [--mod FILE] [--solo CHANNEL]\n");
    return 2;
  }
  try {
    std::vector<std::uint8_t> bytes =
        mod_path.empty() ? std::vector<std::uint8_t>(assets::module_file, assets::module_file + assets::MODULE_BYTES)
                         : read_file(mod_path);
    openmpt::module_ext mod(bytes.data(), bytes.size());
    // Zero repeats makes the read return 0 frames at the song's end, which ends the render loop.
    mod.set_repeat_count(0);
    if (solo >= 0) {
      auto* interactive = static_cast<openmpt::ext::interactive*>(mod.get_interface(openmpt::ext::interactive_id));
      for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
        // Channels count from 0, so --solo 0 keeps the first; a number past the last one mutes
        // them all.
        interactive->set_channel_mute_status(ch, ch != solo);
      }
    }
    std::printf("%s: %d channels, %d orders, %d patterns, %d samples, %.2f s\n", mod.get_metadata("type_long").c_str(),
                mod.get_num_channels(), mod.get_num_orders(), mod.get_num_patterns(), mod.get_num_samples(),
                mod.get_duration_seconds());

    std::vector<std::int16_t> pcm;
    std::vector<float> block(BLOCK * 2);
    double peak = 0.0;
    std::size_t clipped = 0;
    int last_order = -1;
    int positions = 0;
    double order_energy = 0.0;
    std::size_t order_frames = 0;
    double order_start = 0.0;
    double order_peak = 0.0;
    // Uses the running totals of the position just left, so it must run before they are reset. The
    // starting -1 keeps it quiet before the first position.
    const auto report_order = [&]() {
      if (last_order >= 0 && order_frames > 0) {
        // The energy sums left and right together, so the mean divides by two values a frame: a
        // steady 0.5 in both gives 0.25, rms 0.5.
        const double rms = std::sqrt(order_energy / static_cast<double>(order_frames * 2));
        std::printf("  position %2d pattern %2d at %7.2f s: rms %6.1f dBFS, peak %6.1f dBFS\n", last_order,
                    mod.get_order_pattern(last_order), order_start, decibels(rms), decibels(order_peak));
      }
    };
    for (;;) {
      // Asked before rendering, so a whole block is credited to the position it begins in.
      const int order = mod.get_current_order();
      if (order < last_order) {
        break;  // the song starts over: one pass is done
      }
      if (order != last_order) {
        report_order();
        last_order = order;
        ++positions;
        order_energy = 0.0;
        order_frames = 0;
        order_peak = 0.0;
        order_start = static_cast<double>(pcm.size() / 2) / RATE;
      }
      // The last read may fill only part of the block, so what follows counts by frames, not by
      // the block's size.
      const std::size_t frames = mod.read_interleaved_stereo(RATE, BLOCK, block.data());
      if (frames == 0) {
        break;
      }
      for (std::size_t i = 0; i < frames * 2; ++i) {
        const double v = block[i];
        const double a = std::fabs(v);
        peak = a > peak ? a : peak;
        order_peak = a > order_peak ? a : order_peak;
        order_energy += v * v;
        // Tested before the clamp below, and counted per channel value rather than per frame;
        // exactly 1.0 does not count.
        if (a > 1.0) {
          ++clipped;
        }
        // Clamping comes before scaling because 1.2 would become 39320, too large for 16 bits; it
        // is stored as 32767, and -1.0 as -32767.
        const long s = std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 32767.0);
        pcm.push_back(static_cast<std::int16_t>(s));
      }
      order_frames += frames;
    }
    // The last position has no successor to trigger its report.
    report_order();
    std::string error;
    pc::WavWriter wav;
    // Opened only after rendering, so a module that fails to load leaves an earlier output file
    // untouched.
    if (!wav.open(out_path, RATE, error)) throw std::runtime_error(error);
    wav.append(pcm.data(), pcm.size() / 2);
    if (!wav.finish(error)) throw std::runtime_error(error);
    std::printf("rendered %.2f s, %d positions, peak %.2f dBFS, %zu samples clipped\n",
                static_cast<double>(pcm.size() / 2) / RATE, positions, decibels(peak), clipped);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quib-modrender: %s\n", e.what());
    return 1;
  }
  return 0;
}
