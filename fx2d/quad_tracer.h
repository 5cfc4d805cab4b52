// The integer outline tracer of scene 1's turning square: four edges walked into a
// per-row table of leftmost and rightmost x, then a pixel operation on every row
// between the lowest and the highest corner.
#pragma once

#include <cstdint>

namespace quib {

struct Span {
  std::int16_t left, right;
};

inline constexpr int SPAN_ROWS = 200;
// Untouched rows hold left 16447, right 1. A row whose only traced x is 0 therefore
// keeps right = 1 (intended: the square of scene 1 never comes near column 0).
inline constexpr Span UNTOUCHED_SPAN = {16447, 1};
extern Span span_table[SPAN_ROWS];

// A corner of the square (not the textured filler's Corner, which also carries
// texture coordinates).
struct SquareCorner {
  std::int16_t x, y;
};

void reset_span_table();
// Walks (x0, y0) to (x1, y1), both ends included, widening each row it passes. Ties
// of the error term step diagonally, so the direction decides which pixel a tie takes.
void trace_edge(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1);

// Darkens `count` pixels from `offset`: four at a time as one 32-bit addition of
// 0xFCFCFCFC (a byte that wraps carries 1 into its right neighbour), the rest one
// at a time; every pixel stays in 0..127.
void darken_span(std::uint8_t* frame, std::uint16_t offset, int count);

// The square of scene 1: corners in order around it, each row from the smallest to
// the largest corner y darkened between its traced ends.
void quad_fill(const SquareCorner (&corners)[4], std::uint8_t* frame);

}  // namespace quib
