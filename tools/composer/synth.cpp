#include "tools/composer/synth.h"

#include <stdexcept>

#include "tools/composer/dsp.h"

namespace composer {

namespace {

using dsp::exponential;
using dsp::sine_cycles;

// Where the long samples settle: from this byte on their sound no longer changes,
// so a note started with sample offset 0x11 (17 x 256 = 4352 bytes) enters the
// steady sustain without the attack.
constexpr std::size_t SETTLED_AT = 4352;

// Rate at which a one-shot plays for the note the score writes for it. Samples
// 3..6 carry finetune -4, so the note's period comes from the finetune-12 row:
// C-2 becomes period 441 (3579364 / 441 = 8116 Hz) instead of 428.
constexpr double rate_of_period(double period) { return 3579364.0 / period; }

// (1 - x)^3 for x in 0..1, 0 beyond: an envelope that reaches its end value
// exactly, so what follows it is truly steady and loops without a seam.
double settle(double x) {
  if (x >= 1.0) {
    return 0.0;
  }
  const double r = 1.0 - x;
  return r * r * r;
}

// Gain of a gentle low-pass (12 dB per octave) at harmonic h for cut-off fc,
// both in harmonics of the note.
double low_pass(double h, double fc) {
  const double r = h / fc;
  return 1.0 / (1.0 + r * r);
}

// A gentle saturation curve, x / (1 + |x|): loud parts are squeezed, quiet ones
// pass almost unchanged.
double soft_clip(double x) { return x / (1.0 + (x < 0.0 ? -x : x)); }

// Scales a signal to peak 1 and saturates it with the given drive, keeping the
// peak at 1.
void saturate(std::vector<double>& s, double drive) {
  const double peak = dsp::peak_of(s);
  const double top = soft_clip(drive);
  for (double& v : s) {
    v = soft_clip(drive * v / peak) / top;
  }
}

// Forces the last bytes of a one-shot to silence after a short fade, so a voice
// that stops and holds its final byte holds zero.
void end_in_silence(std::vector<double>& s) {
  constexpr std::size_t SILENT = 16;
  constexpr std::size_t FADE = 160;
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + SILENT >= n) {
      s[i] = 0.0;
    } else if (i + SILENT + FADE >= n) {
      s[i] *= static_cast<double>(n - SILENT - i) / static_cast<double>(FADE);
    }
  }
}

// Short rise at the very start so the first byte is 0 and no click is baked in.
void soft_start(std::vector<double>& s, std::size_t samples) {
  for (std::size_t i = 0; i < samples && i < s.size(); ++i) {
    s[i] *= static_cast<double>(i) / static_cast<double>(samples);
  }
}

// Sample 1: a pulse-width bass, written with base E2: it sounds E (82.4 Hz) at
// period 428 (8363 Hz), a cycle of 101.47 bytes. The loop holds a whole number of
// cycles, 64 in 6494 bytes, which tunes it a fifth of a cent sharp: the notes the
// score gives it then lie within 2.2 cents of equal temperament after the card's
// pitch rounding (see the score's sample lines). The attack opens the low-pass
// wide and closes it by byte 4352; the pulse width then swings once a loop, so
// loop end meets loop start. Higher up, legato, it is the warm pulse pad.
SynthesisedSample bass(std::size_t length) {
  constexpr std::size_t LOOP = 6494;
  constexpr double CYCLE = static_cast<double>(LOOP) / 64.0;
  constexpr int HARMONICS = 40;  // below half the byte rate: nothing folds back
  if (length < SETTLED_AT + LOOP) {
    throw std::runtime_error("bass: sample too short for its loop");
  }
  std::vector<double> s(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i);
    const double attack = settle(t / static_cast<double>(SETTLED_AT));
    const double fc = 4.5 + 22.0 * attack;
    const double width = 0.32 + 0.12 * sine_cycles(t / static_cast<double>(LOOP));
    const double theta = t / CYCLE;
    double v = 0.55 * sine_cycles(theta);  // extra weight on the fundamental
    for (int h = 1; h <= HARMONICS; ++h) {
      const double hd = static_cast<double>(h);
      const double a = low_pass(hd, fc) / hd;
      v += a * (sine_cycles(hd * theta) - 0.7 * sine_cycles(hd * (theta + width)));
    }
    s[i] = v * (0.8 + 0.2 * attack);
  }
  soft_start(s, 24);
  SynthesisedSample out;
  // Peak 84, not full scale: at its own volume 64 the bass then sits under the
  // drums and the lead, so its notes need no volume command and the effect
  // column stays free for the sample offsets.
  out.data = dsp::to_pcm8(s, 84.0 / dsp::peak_of(s));
  out.loop_length = LOOP;
  out.loop_start = length - LOOP;
  return out;
}

// Sample 2: a five-voice detuned saw, written with base B4: the middle voice runs
// 484 cycles in the 8192-byte loop, a cycle of 16.93 bytes, so at period 428
// (8363 Hz) it sounds B (494 Hz) less than a cent sharp, which centres the notes
// the score gives it within 1.7 cents of equal temperament on the card. The other
// voices run 480, 482, 486 and 488 cycles, so each beats against the middle one a
// whole number of times and the loop closes exactly. The attack is bright and
// settles by byte 4352; meanwhile a vibrato fades in. From there on the sound keeps
// moving with the loop: the vibrato (three cycles a loop, about 2.7 Hz at A-4 and
// 5.5 Hz at A-5) and a slow sweep of the low-pass (one cycle a loop) repeat whole in
// every pass.
SynthesisedSample lead(std::size_t length) {
  constexpr std::size_t LOOP = 8192;
  constexpr int VOICES = 5;
  constexpr int CYCLES[VOICES] = {480, 482, 484, 486, 488};
  constexpr double LEVEL[VOICES] = {0.4, 0.7, 1.0, 0.7, 0.4};
  constexpr double PHASE[VOICES] = {0.13, 0.71, 0.0, 0.37, 0.89};
  constexpr double VIBRATO_CYCLES = 3.0;    // per loop: whole, so the loop still closes
  constexpr double VIBRATO_DEPTH = 0.0045;  // of the frequency: about 8 cents either way
  if (length < SETTLED_AT + LOOP) {
    throw std::runtime_error("lead: sample too short for its loop");
  }
  std::vector<double> s(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i);
    const double attack = settle(t / static_cast<double>(SETTLED_AT));
    const double in_loop = t / static_cast<double>(LOOP);
    const double sweep = 0.5 - 0.5 * sine_cycles(in_loop + 0.25);  // 0 at the loop's start, 1 halfway
    const double fc = 7.0 + 5.0 * sweep + 30.0 * attack * attack;
    // Phase modulation whose frequency deviation is VIBRATO_DEPTH, faded in
    // with the attack: the integral of depth x sin is -depth x cos / (2 pi m).
    const double wobble = (1.0 - attack) * VIBRATO_DEPTH * static_cast<double>(LOOP) /
                          (2.0 * dsp::PI * VIBRATO_CYCLES) * (1.0 - sine_cycles(VIBRATO_CYCLES * in_loop + 0.25));
    double v = 0.0;
    for (int k = 0; k < VOICES; ++k) {
      const double step = static_cast<double>(CYCLES[k]) / static_cast<double>(LOOP);
      const double theta = (t + wobble) * step + PHASE[k];
      // Harmonics up to just below half the byte rate: nothing folds back.
      for (int h = 1; static_cast<double>(h) * step < 0.5; ++h) {
        const double hd = static_cast<double>(h);
        v += LEVEL[k] * low_pass(hd, fc) / hd * sine_cycles(hd * theta);
      }
    }
    s[i] = v * (0.95 + 0.25 * attack);
  }
  // Five saws peak high where their phases meet; a gentle saturation takes
  // those peaks down so the lead is louder for the same full scale.
  saturate(s, 1.6);
  soft_start(s, 24);
  SynthesisedSample out;
  out.data = dsp::to_pcm8(s, 124.0 / dsp::peak_of(s));
  out.loop_length = LOOP;
  out.loop_start = length - LOOP;
  return out;
}

// Sample 3: a kick, written C-2 in the score: period 441, 8116 Hz. A sine that
// falls from 185 to 45 Hz, with a noise click on top, gently saturated.
SynthesisedSample kick(std::size_t length) {
  const double rate = rate_of_period(441.0);
  dsp::Noise noise(0x1234567u);
  std::vector<double> s(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double sweep = exponential(-t / 0.03);
    const double phase = 45.0 * t + 140.0 * 0.03 * (1.0 - sweep);
    double v = sine_cycles(phase) * exponential(-t / 0.16);
    v += 0.35 * noise.next() * exponential(-t / 0.0025);
    v = 1.6 * soft_clip(v);
    s[i] = v;
  }
  end_in_silence(s);
  SynthesisedSample out;
  out.data = dsp::to_pcm8(s, 125.0 / dsp::peak_of(s));
  return out;
}

// Sample 4: a snare, written G-2: period 294, 12175 Hz. Two body tones and a
// band of noise (high-passed at about 500 Hz, softened above 5 kHz).
SynthesisedSample snare(std::size_t length) {
  const double rate = rate_of_period(294.0);
  dsp::Noise noise(0xBADC0DEu);
  std::vector<double> s(length);
  double low = 0.0;
  double smooth = 0.0;
  const double low_coeff = 2.0 * dsp::PI * 500.0 / rate;
  const double smooth_coeff = 2.0 * dsp::PI * 5000.0 / rate;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double body = 0.55 * sine_cycles(185.0 * t) + 0.3 * sine_cycles(330.0 * t);
    const double n = noise.next();
    smooth += smooth_coeff / (1.0 + smooth_coeff) * (n - smooth);
    low += low_coeff / (1.0 + low_coeff) * (smooth - low);
    const double hiss = smooth - low;
    const double v = body * exponential(-t / 0.04) + 1.5 * hiss * exponential(-t / 0.075);
    s[i] = soft_clip(2.2 * v);  // denser, louder for its peak
  }
  soft_start(s, 4);
  end_in_silence(s);
  SynthesisedSample out;
  out.data = dsp::to_pcm8(s, 124.0 / dsp::peak_of(s));
  return out;
}

// Sample 5: a hi-hat, written B-3: period 117, 30593 Hz. Six square waves at
// inharmonic pitches (the metal of a cymbal) and a little noise, high-passed
// twice at about 6 kHz, with a fast decay and a faint longer tail. Written two
// octaves lower it plays four times slower and darker, a short splash for accents.
SynthesisedSample hihat(std::size_t length) {
  const double rate = rate_of_period(117.0);
  constexpr int PARTIALS = 6;
  constexpr double METAL_HZ[PARTIALS] = {821.0, 1217.0, 1479.0, 2091.0, 2160.0, 3203.0};
  dsp::Noise noise(0xC0FFEEu);
  std::vector<double> s(length);
  double low1 = 0.0;
  double low2 = 0.0;
  const double c = 2.0 * dsp::PI * 6000.0 / rate;
  const double k = c / (1.0 + c);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    double metal = 0.0;
    for (const double hz : METAL_HZ) {
      metal += sine_cycles(hz * t) < 0.0 ? -1.0 : 1.0;
    }
    const double n = metal / PARTIALS + 0.45 * noise.next();
    low1 += k * (n - low1);
    const double high1 = n - low1;
    low2 += k * (high1 - low2);
    const double high2 = high1 - low2;
    s[i] = soft_clip(1.5 * high2 * (exponential(-t / 0.02) + 0.25 * exponential(-t / 0.06)));
  }
  soft_start(s, 4);
  end_in_silence(s);
  SynthesisedSample out;
  out.data = dsp::to_pcm8(s, 112.0 / dsp::peak_of(s));
  return out;
}

// Sample 6: a stab: root, fifth and octave of band-limited saws with a closing
// low-pass, written with base G2. With its finetune -4 a written note plays half a
// semitone below the finetune-0 rate, so G2 plays at 8363 / 2^(1/24) = 8123.5 Hz,
// where the root is 98.0 Hz. That puts the stab's notes from C3 to E4 (but E3,
// B3 and D#4) within 1.3 cents of equal temperament on the card. They play at 15
// to 29 kHz, so the sample lasts 0.07 to 0.14 s: the envelopes count time at a
// typical 18 kHz.
SynthesisedSample stab(std::size_t length) {
  constexpr double BASE_RATE = 8123.5;
  constexpr double ROOT = 97.9989;
  constexpr double PLAY_RATE = 18000.0;
  constexpr int PARTS = 4;
  constexpr double RATIO[PARTS] = {0.99769, 1.00231, 1.5, 2.0};  // the root twice, 4 cents either side
  constexpr double LEVEL[PARTS] = {0.7, 0.7, 0.7, 0.5};
  std::vector<double> s(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / PLAY_RATE;
    const double fc = 2.5 + 10.0 * exponential(-t / 0.03);
    double v = 0.0;
    for (int p = 0; p < PARTS; ++p) {
      const double step = ROOT * RATIO[p] / BASE_RATE;
      for (int h = 1; static_cast<double>(h) * step < 0.5; ++h) {
        const double hd = static_cast<double>(h);
        v += LEVEL[p] * low_pass(hd * RATIO[p], fc) / hd * sine_cycles(hd * step * static_cast<double>(i));
      }
    }
    s[i] = v * exponential(-t / 0.06);
  }
  saturate(s, 1.6);
  soft_start(s, 12);
  end_in_silence(s);
  SynthesisedSample out;
  out.data = dsp::to_pcm8(s, 118.0 / dsp::peak_of(s));
  return out;
}

}  // namespace

SynthesisedSample synthesise(const std::string& recipe, std::size_t length) {
  if (recipe == "bass") {
    return bass(length);
  }
  if (recipe == "lead") {
    return lead(length);
  }
  if (recipe == "kick") {
    return kick(length);
  }
  if (recipe == "snare") {
    return snare(length);
  }
  if (recipe == "hihat") {
    return hihat(length);
  }
  if (recipe == "stab") {
    return stab(length);
  }
  throw std::runtime_error("unknown sample recipe: " + recipe);
}

}  // namespace composer
