#include "tools/composer/pattern_build.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tools/composer/periods.h"

namespace composer {

namespace {

class PatternBuilder {
 public:
  PatternBuilder(std::string origin, int index, Pattern& cells)
      : origin_(std::move(origin)), index_(index), cells_(cells) {}

  [[noreturn]] void fail(int line, const std::string& what) const {
    throw std::runtime_error(origin_ + ":" + std::to_string(line) + ": pattern " + std::to_string(index_) + ": " +
                             what);
  }

  void put_note(int line, int channel, int row, int sample, std::uint16_t period) {
    Cell& c = cell(line, channel, row);
    if (c.has_note) {
      fail(line, where(channel, row) + " already has a note");
    }
    c.has_note = true;
    c.sample = static_cast<std::uint8_t>(sample);
    c.period = period;
  }

  void put_effect(int line, int channel, int row, int effect, int param) {
    if (effect == 0xC && param > 64) {
      fail(line, "volume " + std::to_string(param) + " is above 64 (effect parameters are hex)");
    }
    Cell& c = cell(line, channel, row);
    if (c.has_effect) {
      fail(line, where(channel, row) + " already has an effect");
    }
    c.has_effect = true;
    c.effect = static_cast<std::uint8_t>(effect);
    c.param = static_cast<std::uint8_t>(param);
  }

  int number(int line, const std::string& word, int lo, int hi) const {
    std::string error;
    const auto v = score_number(word, lo, hi, error);
    if (!v) fail(line, error);
    return *v;
  }

  Cell& cell(int line, int channel, int row) {
    if (row < 0 || row >= ROWS) {
      fail(line, "row " + std::to_string(row) + " is outside the pattern");
    }
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
  }

  static std::string where(int channel, int row) {
    return "channel " + std::to_string(channel) + " row " + std::to_string(row);
  }

 private:
  std::string origin_;
  int index_;
  Pattern& cells_;
};

// How a note token is written: NOTE[/rows][:mod...]. Mods: o (sample offset
// 0x11), p (sample offset 0x03), g (glide: tone portamento 0xFF, no sample
// number), d (detune: fine portamento up 1), vNN (this note's volume).
struct NoteToken {
  int midi = 0;
  int rows = 0;  // 0: as before
  char mod = 0;
  int volume = -1;
};

// An echo: each note of the source channel again, later, quieter. Volume
// changes of the source follow in proportion, so a fade fades its echo too.
void place_echo(PatternBuilder& b, const Pattern& cells, const Echo& e,
                const std::array<Sample, SAMPLE_SLOTS>& samples) {
  int sample = 0;        // a note without a sample number plays the one before
  int note_volume = 64;  // the volume the source's current note started at
  for (int row = 0; row + e.delay < ROWS; ++row) {
    const Cell src = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(e.source)];
    const int at = row + e.delay;
    sample = src.sample != 0 ? src.sample : sample;
    const bool volume_command = src.has_effect && src.effect == 0xC;
    if (src.has_note && src.period != 0 && src.sample != 0) {
      const int own = samples[static_cast<std::size_t>(src.sample - 1)].volume;
      note_volume = volume_command ? src.param : own;
      note_volume = note_volume == 0 ? 64 : note_volume;
    }
    if (src.has_note && src.period != 0) {
      const bool glide = src.has_effect && src.effect == 0x3;
      if (!glide && sample == 0) {
        b.fail(e.line, "echo of a note whose sample this pattern does not name");
      }
      b.put_note(e.line, e.target, at, glide ? 0 : sample, src.period);
      if (glide) {
        b.put_effect(e.line, e.target, at, 0x3, 0xFF);
      } else {
        b.put_effect(e.line, e.target, at, 0xC, e.volume);
      }
    } else if (volume_command) {
      // Rounded to nearest; a rest (volume 0) echoes as a rest.
      const int scaled = (src.param * e.volume * 2 + note_volume) / (2 * note_volume);
      b.put_effect(e.line, e.target, at, 0xC, scaled > 64 ? 64 : scaled);
    }
  }
}

}  // namespace

Pattern build_pattern(const PatternText& t, int index, const std::array<Sample, SAMPLE_SLOTS>& samples,
                      const std::map<char, Drum>& drums, const std::string& origin) {
  Pattern cells{};
  PatternBuilder b(origin, index, cells);
  const auto number = [&b](int line, const std::string& word, int lo, int hi) { return b.number(line, word, lo, hi); };

  for (int ch = 0; ch < CHANNELS; ++ch) {
    const ChannelPart& part = t.channels[static_cast<std::size_t>(ch)];
    int row = 0;
    int rows = 4;           // a token without /rows lasts as long as the one before
    int line_volume = -1;   // -1: the sample's own volume
    int known_sample = 0;   // sample the channel plays, as far as this pattern tells
    int known_volume = -1;  // channel volume, as far as this pattern tells
    int last_line = t.line;
    for (const Segment& seg : part.segments) {
      last_line = seg.line;
      if (seg.drums) {
        for (const char c : seg.steps) {
          if (c == '|') {
            if (row % 32 != 0) {
              b.fail(seg.line, "bar line at row " + std::to_string(row));
            }
            continue;
          }
          if (c != '.') {
            const auto found = drums.find(c);
            if (found == drums.end()) {
              b.fail(seg.line, std::string("no drum for '") + c + "'");
            }
            const Drum& d = found->second;
            const Sample& s = samples[static_cast<std::size_t>(d.sample - 1)];
            const int k = d.note - s.base_note + 12;
            if (k < 0 || k > 35) {
              b.fail(seg.line, "drum note outside the sample's three octaves");
            }
            b.put_note(seg.line, ch, row, d.sample, NOTE_PERIODS[k]);
            if (d.has_effect) {
              b.put_effect(seg.line, ch, row, d.effect, d.param);
            }
            known_sample = d.sample;
            known_volume = d.has_effect && d.effect == 0xC ? d.param : s.volume;
          }
          row += seg.step_rows;
        }
        continue;
      }
      for (const std::string& token : seg.tokens) {
        if (token == "|") {
          if (row % 32 != 0) {
            b.fail(seg.line, "bar line at row " + std::to_string(row));
          }
          continue;
        }
        if (token[0] == '@') {
          line_volume = token == "@" ? -1 : number(seg.line, token.substr(1), 0, 64);
          continue;
        }
        const std::size_t slash = token.find('/');
        const std::size_t colon = token.find(':');
        const std::string head = token.substr(0, std::min(slash, colon));
        if (slash != std::string::npos) {
          const std::size_t end = colon == std::string::npos || colon < slash ? std::string::npos : colon - slash - 1;
          rows = number(seg.line, token.substr(slash + 1, end), 1, ROWS);
        }
        if (head == ".") {
          row += rows;
          continue;
        }
        if (head == "-") {
          b.put_effect(seg.line, ch, row, 0xC, 0);
          known_volume = 0;
          row += rows;
          continue;
        }
        if (head == "fade") {
          // From the channel's volume to silence over `rows` rows, a command a
          // row on a falling square curve, so the tail thins out gently and the
          // last row is at 0.
          if (known_volume < 0) {
            b.fail(seg.line, "a fade starts from a volume this pattern has set");
          }
          const int from = known_volume;
          for (int i = 1; i <= rows; ++i) {
            const int left = rows - i;
            const int v = (from * left * left * 2 + rows * rows) / (2 * rows * rows);
            b.put_effect(seg.line, ch, row + i - 1, 0xC, v);
          }
          known_volume = 0;
          row += rows;
          continue;
        }
        if (head[0] == 'v') {
          const int v = number(seg.line, head.substr(1), 0, 64);
          b.put_effect(seg.line, ch, row, 0xC, v);
          known_volume = v;
          row += rows;
          continue;
        }
        const auto midi = parse_note_name(head);
        if (!midi) {
          b.fail(seg.line, "not a note or a step: " + token);
        }
        if (seg.sample == 0) {
          b.fail(seg.line, "a line with notes names its sample");
        }
        NoteToken n;
        n.midi = *midi;
        if (colon != std::string::npos) {
          std::string mods = token.substr(colon + 1);
          const std::size_t cut = mods.find('/');
          if (cut != std::string::npos) {
            mods = mods.substr(0, cut);
          }
          for (std::size_t i = 0; i < mods.size();) {
            const char m = mods[i];
            if (m == 'v') {
              std::size_t j = i + 1;
              while (j < mods.size() && std::isdigit(static_cast<unsigned char>(mods[j]))) {
                ++j;
              }
              n.volume = number(seg.line, mods.substr(i + 1, j - i - 1), 0, 64);
              i = j;
            } else if (m == 'o' || m == 'p' || m == 'g' || m == 'd') {
              if (n.mod != 0) {
                b.fail(seg.line, "one effect per note: " + token);
              }
              n.mod = m;
              ++i;
            } else if (m == ':') {
              ++i;
            } else {
              b.fail(seg.line, "unknown note mark in " + token);
            }
          }
        }
        const Sample& s = samples[static_cast<std::size_t>(seg.sample - 1)];
        if (s.length == 0) {
          b.fail(seg.line, "sample " + std::to_string(seg.sample) + " is not described");
        }
        const int k = n.midi - s.base_note + 12;
        if (k < 0 || k > 35) {
          b.fail(seg.line, head + " lies outside sample " + std::to_string(seg.sample) + "'s three octaves");
        }
        const std::uint16_t period = NOTE_PERIODS[k];
        const int own = s.volume >= 64 ? 64 : s.volume;
        int wanted = n.volume >= 0 ? n.volume : line_volume >= 0 ? line_volume : own;
        wanted = wanted >= 64 ? 64 : wanted;
        const auto effective = [](int v) { return v >= 63 ? 63 : v; };

        if (n.mod == 'g') {
          // Glide: the new period becomes the target of an instant tone
          // portamento, so the sample goes on without restarting.
          if (n.volume >= 0) {
            b.fail(seg.line, "a glide keeps the volume: " + token);
          }
          b.put_note(seg.line, ch, row, 0, period);
          b.put_effect(seg.line, ch, row, 0x3, 0xFF);
        } else if (n.mod == 'o' || n.mod == 'p') {
          const int offset = n.mod == 'o' ? 0x11 : 0x03;
          if (effective(wanted) == effective(own)) {
            b.put_note(seg.line, ch, row, seg.sample, period);
          } else if (known_sample == seg.sample && known_volume >= 0 && effective(known_volume) == effective(wanted)) {
            // No sample number: the note keeps the channel's volume,
            // and the effect column is free for the offset.
            b.put_note(seg.line, ch, row, 0, period);
          } else {
            b.fail(seg.line, token + ": an offset note at volume " + std::to_string(wanted) +
                                 " needs an earlier note of the same sample at that volume");
          }
          b.put_effect(seg.line, ch, row, 0x9, offset);
          known_sample = seg.sample;
          known_volume = effective(wanted);
        } else if (n.mod == 'd') {
          // Detune: fine portamento up 1 lowers the period by one. The
          // player only turns the new period into pitch at the next row
          // that carries an effect from 7 up, so the next row sets the
          // volume once more (and with it the note's real volume).
          if (rows < 2) {
            b.fail(seg.line, "a detuned note lasts at least two rows: " + token);
          }
          // Where the channel already plays this sample at this volume,
          // the note goes without a sample number, so its first row is
          // not heard at the sample's full volume.
          const bool keep =
              known_sample == seg.sample && known_volume >= 0 && effective(known_volume) == effective(wanted);
          b.put_note(seg.line, ch, row, keep ? 0 : seg.sample, period);
          b.put_effect(seg.line, ch, row, 0xE, 0x11);
          b.put_effect(seg.line, ch, row + 1, 0xC, wanted);
          known_sample = seg.sample;
          known_volume = effective(wanted);
        } else {
          b.put_note(seg.line, ch, row, seg.sample, period);
          if (effective(wanted) != effective(own)) {
            b.put_effect(seg.line, ch, row, 0xC, wanted);
          }
          known_sample = seg.sample;
          known_volume = effective(wanted);
        }
        row += rows;
      }
    }
    if (!part.segments.empty() && row != ROWS) {
      b.fail(last_line, "channel " + std::to_string(ch) + " fills " + std::to_string(row) + " rows, not 64");
    }
    for (const Control& c : part.controls) {
      b.put_effect(c.line, ch, c.row, c.effect, c.param);
    }
  }

  for (const Echo& e : t.echoes) {
    place_echo(b, cells, e, samples);
  }
  return cells;
}

}  // namespace composer
