#include "hosts/sharp_scaler.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "hosts/snapshot_rgb.h"
#include "pc/vga.h"

namespace pc {

namespace {

// BT.709 in limited range, with 16 fraction bits: Y = 16 + 219/255 (0.2126 R +
// 0.7152 G + 0.0722 B); Cb and Cr = 128 + 224/255 of the blue and the red
// difference, each scaled to +-0.5.
constexpr std::int32_t YR = 11966, YG = 40254, YB = 4064;
constexpr std::int32_t UR = -6596, UG = -22189, UB = 28784;
constexpr std::int32_t VR = 28784, VG = -26145, VB = -2639;

// An 8-bit value with 8 fraction bits from 16-fraction-bit arithmetic on 8-bit RGB.
std::uint16_t fixed_8_8(std::int32_t offset, std::int32_t kr, std::int32_t kg, std::int32_t kb, int r, int g, int b) {
  return static_cast<std::uint16_t>((offset << 8) + ((kr * r + kg * g + kb * b + 128) >> 8));
}

// The same from RGB with 8 fraction bits: equal to the above where those are zero.
std::uint16_t fixed_8_8_of_8_8(std::int64_t offset, std::int64_t kr, std::int64_t kg, std::int64_t kb, std::int64_t r,
                               std::int64_t g, std::int64_t b) {
  return static_cast<std::uint16_t>((offset << 8) + ((kr * r + kg * g + kb * b + 32768) >> 16));
}

}  // namespace

std::vector<std::vector<SharpScaler::Tap>> SharpScaler::area_taps(int picture_size, int screen_size) {
  // Picture pixel i covers [i, i + 1) x screen / picture of the screen; counted in
  // 1 / picture_size of a screen pixel that is [i x screen, (i + 1) x screen), so
  // the overlaps are exact integers before they become weights.
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(picture_size));
  const std::int64_t span = screen_size;
  for (int i = 0; i < picture_size; ++i) {
    const std::int64_t from = i * span;
    const std::int64_t to = from + span;
    auto& list = taps[static_cast<std::size_t>(i)];
    std::uint32_t given = 0;
    for (std::int64_t s = from / picture_size; s * picture_size < to; ++s) {
      const std::int64_t overlap = std::min(to, (s + 1) * picture_size) - std::max(from, s * picture_size);
      const auto weight = static_cast<std::uint32_t>((overlap * WHOLE + span / 2) / span);
      if (weight == 0) continue;
      list.push_back({static_cast<int>(s), weight});
      given += weight;
    }
    // Rounding leaves the sum a little off 256: the largest share absorbs it, so that
    // a flat colour stays exactly that colour.
    auto largest =
        std::max_element(list.begin(), list.end(), [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
    largest->weight = largest->weight + WHOLE - given;
  }
  return taps;
}

SharpScaler::SharpScaler(int width, int height, Format format)
    : width_(width),
      height_(height),
      format_(format),
      columns_(area_taps(width, SCREEN_WIDTH)),
      rows_(area_taps(height, SCREEN_HEIGHT)),
      screen_(static_cast<std::size_t>(SCREEN_BYTES) * 3) {
  if (format == Format::yuv420) {
    if (width % 2 != 0 || height % 2 != 0) throw std::invalid_argument("YUV 4:2:0 pictures have even sizes");
    half_columns_ = area_taps(width / 2, SCREEN_WIDTH);
    half_rows_ = area_taps(height / 2, SCREEN_HEIGHT);
  }
}

void SharpScaler::resample(const std::uint16_t* screen, int channels, const Taps& columns, const Taps& rows,
                           std::uint8_t* out, std::ptrdiff_t stride) {
  const std::size_t row_values = columns.size() * static_cast<std::size_t>(channels);
  const auto c = static_cast<std::size_t>(channels);
  // As large as the widest plane needs: a video scaler's planes have one channel.
  const std::size_t wide_values = static_cast<std::size_t>(SCREEN_HEIGHT) * row_values;
  if (wide_rows_.size() < wide_values) wide_rows_.resize(wide_values);
  if (sums_.size() < row_values) sums_.resize(row_values);
  // Across: every screen row at the picture's width, keeping 8 fraction bits.
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    const std::uint16_t* in = screen + static_cast<std::size_t>(y) * SCREEN_WIDTH * c;
    std::uint16_t* wide = wide_rows_.data() + static_cast<std::size_t>(y) * row_values;
    for (const auto& taps : columns) {
      if (taps.size() == 1) {
        for (std::size_t k = 0; k < c; ++k) wide[k] = in[static_cast<std::size_t>(taps[0].source) * c + k];
      } else {
        for (std::size_t k = 0; k < c; ++k) {
          std::uint32_t sum = 0;
          for (const Tap& tap : taps) sum += in[static_cast<std::size_t>(tap.source) * c + k] * tap.weight;
          wide[k] = static_cast<std::uint16_t>((sum + WHOLE / 2) / WHOLE);
        }
      }
      wide += c;
    }
  }
  // Down: each picture row from the screen rows it covers, rounded to 8 bits.
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const auto& taps = rows[y];
    std::uint8_t* line = out + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint16_t* first = wide_rows_.data() + static_cast<std::size_t>(taps[0].source) * row_values;
    // Most rows of a tall picture are whole rows of one screen row, as the row above.
    if (taps.size() == 1 && y > 0 && rows[y - 1].size() == 1 && rows[y - 1][0].source == taps[0].source) {
      std::memcpy(line, line - stride, row_values);
      continue;
    }
    if (taps.size() == 1) {
      for (std::size_t i = 0; i < row_values; ++i) line[i] = static_cast<std::uint8_t>((first[i] + 128u) >> 8);
      continue;
    }
    const std::uint32_t w0 = taps[0].weight;
    for (std::size_t i = 0; i < row_values; ++i) sums_[i] = first[i] * w0;
    for (std::size_t t = 1; t < taps.size(); ++t) {
      const std::uint16_t* wide = wide_rows_.data() + static_cast<std::size_t>(taps[t].source) * row_values;
      const std::uint32_t wt = taps[t].weight;
      for (std::size_t i = 0; i < row_values; ++i) sums_[i] += wide[i] * wt;
    }
    for (std::size_t i = 0; i < row_values; ++i) line[i] = static_cast<std::uint8_t>((sums_[i] + 32768u) >> 16);
  }
}

void SharpScaler::draw_rgb(const Snapshot& snapshot, std::uint8_t* out, std::ptrdiff_t stride) {
  const RgbPalette palette = snapshot_palette(snapshot);
  std::uint16_t colours[256][3];
  for (std::size_t i = 0; i < palette.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) colours[i][k] = static_cast<std::uint16_t>(palette[i][k] << 8);
  for (int p = 0; p < SCREEN_BYTES; ++p)
    std::memcpy(&screen_[static_cast<std::size_t>(p) * 3], colours[snapshot.pixels[static_cast<std::size_t>(p)]],
                sizeof colours[0]);
  resample(screen_.data(), 3, columns_, rows_, out, stride);
}

const std::vector<std::uint8_t>& SharpScaler::rgb(const Snapshot& snapshot) {
  // Made on first use: a video scaler draws into the encoder's pictures and never
  // needs it (19 MB at 2160p).
  rgb_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
  draw_rgb(snapshot, rgb_.data(), static_cast<std::ptrdiff_t>(width_) * 3);
  return rgb_;
}

void SharpScaler::scale(const Snapshot& snapshot, std::uint8_t* const planes[], const int strides[]) {
  if (format_ == Format::rgb24) return draw_rgb(snapshot, planes[0], strides[0]);
  // 4:2:0 straight from the palette: the conversion to YUV is linear, so scaling
  // the screen's Y, Cb and Cr gives what converting the scaled RGB picture would,
  // and a chroma plane scaled to half the size is the mean of each 2 x 2 block.
  const RgbPalette palette = snapshot_palette(snapshot);
  std::uint16_t colours[256][3];
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int r = palette[i][0], g = palette[i][1], b = palette[i][2];
    colours[i][0] = fixed_8_8(16, YR, YG, YB, r, g, b);
    colours[i][1] = fixed_8_8(128, UR, UG, UB, r, g, b);
    colours[i][2] = fixed_8_8(128, VR, VG, VB, r, g, b);
  }
  for (int plane = 0; plane < 3; ++plane) {
    for (int p = 0; p < SCREEN_BYTES; ++p)
      screen_[static_cast<std::size_t>(p)] = colours[snapshot.pixels[static_cast<std::size_t>(p)]][plane];
    resample(screen_.data(), 1, plane == 0 ? columns_ : half_columns_, plane == 0 ? rows_ : half_rows_, planes[plane],
             strides[plane]);
  }
}

void SharpScaler::scale(const std::vector<std::uint16_t>& rgb_8_8, std::uint8_t* const planes[], const int strides[]) {
  if (format_ == Format::rgb24) {
    resample(rgb_8_8.data(), 3, columns_, rows_, planes[0], strides[0]);
    return;
  }
  constexpr std::int32_t K[3][4] = {{16, YR, YG, YB}, {128, UR, UG, UB}, {128, VR, VG, VB}};
  for (int plane = 0; plane < 3; ++plane) {
    const auto& k = K[plane];
    for (std::size_t p = 0; p < static_cast<std::size_t>(SCREEN_BYTES); ++p) {
      const std::uint16_t* c = &rgb_8_8[p * 3];
      screen_[p] = fixed_8_8_of_8_8(k[0], k[1], k[2], k[3], c[0], c[1], c[2]);
    }
    resample(screen_.data(), 1, plane == 0 ? columns_ : half_columns_, plane == 0 ? rows_ : half_rows_, planes[plane],
             strides[plane]);
  }
}

}  // namespace pc
