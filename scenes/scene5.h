// Scene 5 and the ending: the turntable, the greetings, the mosaic and the fade. The
// frame's pieces are public so that tests and benchmarks can run them one by one;
// scene_5 runs them in this order every frame and ends in shutdown.
#pragma once

#include <cstdint>

#include "core/main_data.h"
#include "render3d/polygon_fill.h"

namespace quib {

void scene5_landscape();  // project and prepare the landscape
// The picture into back_buffer and the landscape over it (with `seen`, both only
// there: the picture in the seen rows, the landscape's spans in the seen pixels).
void scene5_compose(const SeenPixels* seen = nullptr);
// One caption cell further if song_order changed; the current cell blended into
// back_buffer. True when song_order went back: the music has wrapped past its end.
bool scene5_caption();
// The mosaic's zoom factor for a row: -5 x row - 3 below row 25, -5 x (64 - row) - 3
// from row 39 on, -128 (sharp) between.
std::int16_t mosaic_factor(std::uint16_t song_row);
// back_buffer through the zoom by 16384 / f into work_buffer, the retrace wait, and
// work_buffer through the zoom by f onto the screen: the screen gets that, through
// the two zooms composed into one (work_buffer is never shown, so it is not written).
void mosaic_present(std::int16_t f);
// The same without the retrace wait, the two zooms taken pixel by pixel: what the
// composed tables, the copied run, the repeated rows and the lanes must equal.
void mosaic_present_plain(std::int16_t f);
// The pixels of back_buffer that mosaic_present(f) reads.
void mosaic_seen_pixels(std::int16_t f, SeenPixels& seen);
void scene5_advance(std::uint16_t steps);  // the turntable, the reflection and the bob
// Ramp colours 0..95 at level / 16 of their brightness, straight to the DAC.
void fade_palette(int level);

// Whether main_data's scene 5 variables can go on from a snapshot: the greeting at
// one of its cells.
bool scene5_state_fits(const MainData& m);

// One whole frame; ends the show (through shutdown) in its last row.
void scene5_frame();

}  // namespace quib
