// The data the program carries: made by the tools in tools/ from the sources in
// assets/src/, and committed as generated C++ arrays in assets/generated/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace assets {

// The tracker module exactly as a .mod file ("6CHN", 31 samples). The program's
// 64 KB module image holds 367 zero bytes, then these bytes, then one unused byte.
inline constexpr std::size_t MODULE_BYTES = 65168;
extern const std::uint8_t module_file[MODULE_BYTES];

// 320 x 200 frame, one palette index a pixel (colour 0 and 9..42 only).
inline constexpr std::size_t PICTURE_BYTES = 64000;
extern const std::uint8_t picture[PICTURE_BYTES];

// 30 glyphs of 17 rows x 15 bytes, background 32, ink 33..63.
inline constexpr std::size_t GLYPH_BYTES = 255;
inline constexpr std::size_t FONT_GLYPHS = 30;
extern const std::uint8_t font[FONT_GLYPHS * GLYPH_BYTES];

// The object's mesh record (little-endian words: vertex count 343, face count 670,
// 343 x (x, y, z), 670 x 3 corners stored as 6 x vertex index).
inline constexpr std::size_t OBJECT_MESH_BYTES = 6082;
extern const std::uint8_t object_mesh[OBJECT_MESH_BYTES];

// 31 x 31 landscape heights, 0..95, row by row.
inline constexpr std::size_t HEIGHT_MAP_BYTES = 961;
extern const std::uint8_t height_map[HEIGHT_MAP_BYTES];

// The caption cells, back to back with no separators: 8 x 9 (scene 1's poem),
// 7 x 9 (credits), 8 x 9 (scene 3's poem), 17 x 11 (greetings).
inline constexpr std::size_t CAPTION_TABLE_BYTES = 8 * 9 + 7 * 9 + 8 * 9 + 17 * 11;
extern const char caption_table[CAPTION_TABLE_BYTES];

}  // namespace assets
