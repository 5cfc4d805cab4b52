/*
 * Turns a note name into its MIDI number, accepting one capital letter, at most one accidental and
 * one octave digit, and giving an empty optional for anything else.
 */
#include "tools/composer/periods.h"

namespace composer {

std::optional<int> parse_note_name(const std::string& name) {
  if (name.size() < 2) {
    return std::nullopt;
  }
  static constexpr int SEMITONE[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') {
    return std::nullopt;
  }
  int semitone = SEMITONE[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') {
    return std::nullopt;
  }
  const int octave = name[i] - '0';
  // "Bb2" gives 12 * 3 + 10 = 46.
  return 12 * (octave + 1) + semitone;
}

}  // namespace composer
