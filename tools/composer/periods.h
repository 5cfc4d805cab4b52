// Note numbers and the periods a module stores for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace composer {

// The finetune-0 periods of the tracker's three octaves, index 0 = C-1 (856)
// up to index 35 = B-3 (113). Cells always carry these; the player moves them to
// a sample's own finetune row.
inline constexpr std::uint16_t NOTE_PERIODS[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// A note name such as "A4", "C#5" or "Bb2" as a MIDI note number (C4 = 60).
std::optional<int> parse_note_name(const std::string& name);

}  // namespace composer
