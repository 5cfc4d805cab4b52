#include "picture/sunset_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "picture/ramp_quantiser.h"

namespace picturetool {
namespace {

constexpr double PI = 3.14159265358979323846;
// Mode 13h pixels are 1.2 times as tall as wide; round things are drawn round on the
// monitor, so rows count 1.2 columns in every distance below.
constexpr double ASPECT = 1.2;

double lerp(double a, double b, double t) { return a + (b - a) * t; }
double smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Value noise from an integer hash: the same numbers on every run.
double hash(std::int32_t i, std::int32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B1u + static_cast<std::uint32_t>(seed) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0xFFFFFF) * 2.0 - 1.0;
}

double noise(double x, std::int32_t seed) {
  const double f = std::floor(x);
  const auto i = static_cast<std::int32_t>(f);
  return lerp(hash(i, seed), hash(i + 1, seed), smooth(x - f));
}

class Sunset {
 public:
  explicit Sunset(const SceneValues& s)
      : horizon_(s.value("horizon")),
        sky_(s.one("sky", 4)),
        sun_(s.one("sun", 3)),
        glow_(s.one("glow", 3)),
        rays_(s.one("rays", 2)),
        clouds_(s.all("cloud", 5)),
        hills_(s.all("hill", 5)),
        sea_(s.one("sea", 3)),
        waves_(s.one("waves", 3)),
        glitter_(s.one("glitter", 3)),
        boat_(s.one("boat", 3)),
        birds_(s.all("bird", 3)) {}

  std::vector<float> paint() const {
    std::vector<float> tones(static_cast<std::size_t>(WIDTH * HEIGHT));
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        const double t = y < horizon_ ? upper(x, y) : sea(x, y);
        tones[static_cast<std::size_t>(y * WIDTH + x)] = static_cast<float>(t);
      }
    }
    draw_boat(tones);
    for (const auto& b : birds_) {
      draw_bird(tones, b[0], b[1], b[2]);
    }
    return tones;
  }

 private:
  // The light of the sky alone: a gradient from dusk grey at the top through pale
  // straw to orange at the horizon, lifted toward pale yellow around the sun, with a
  // faint fan of rays.
  double sky(double x, double y) const {
    const double t = std::clamp(y / horizon_, 0.0, 1.0);
    double tone;
    if (t < 0.4) {
      tone = lerp(sky_[0], sky_[1], smooth(t / 0.4));
    } else if (t < 0.75) {
      tone = lerp(sky_[1], sky_[2], smooth((t - 0.4) / 0.35));
    } else {
      tone = lerp(sky_[2], sky_[3], smooth((t - 0.75) / 0.25));
    }
    return lerp(tone, glow_[2], glow(x, y));
  }

  double glow(double x, double y) const {
    const double dx = (x - sun_[0]) / 1.6;  // the glow spreads along the horizon
    const double dy = (y - sun_[1]) * ASPECT;
    const double d = std::hypot(dx, dy);
    const double fan = 1.0 + rays_[1] * std::cos(rays_[0] * std::atan2(dy, dx)) * smooth(d / 30.0);
    return std::clamp(glow_[1] * std::exp(-d / glow_[0]) * fan, 0.0, 1.0);
  }

  // The sun's disc: white in the middle, pale yellow at the rim, warmer low down where
  // it shines through more haze. Negative when (x, y) is off the disc.
  double sun(double x, double y) const {
    const double d = std::hypot(x - sun_[0], (y - sun_[1]) * ASPECT) / sun_[2];
    if (d >= 1.0) {
      return -1.0;
    }
    const double low = std::max(0.0, (y - sun_[1]) * ASPECT / sun_[2]);
    if (d > 0.86) {
      return 24.5;  // a yellow rim keeps the white disc apart from its white halo
    }
    return 22.0 + 1.2 * d * d + 2.0 * low * low;
  }

  // Clouds are long thin lenses with ragged ends; their bodies are dusky, warmer near
  // the sun, and the sun catches their lower edges.
  double cloud(double x, double y, bool& hit) const {
    for (std::size_t k = 0; k < clouds_.size(); ++k) {
      const auto& c = clouds_[k];
      auto inside = [&](double px, double py) {
        const double u = (px - c[0]) / c[2];
        const double v = (py - c[1]) / c[3];
        const double ragged = 0.45 * noise(px / 11.0, static_cast<std::int32_t>(c[4])) +
                              0.25 * noise(px / 4.0, static_cast<std::int32_t>(c[4]) + 7);
        return 1.0 - u * u - v * v + ragged * (1.0 - v * v) > 0.0;
      };
      if (!inside(x, y)) {
        continue;
      }
      hit = true;
      const double g = glow(x, y);
      if (!inside(x, y + 1.6)) {
        return lerp(33.0, 24.0, std::pow(g, 0.6));  // lit underside
      }
      if (!inside(x, y - 1.0)) {
        return lerp(39.0, 31.0, g);  // upper edge, faint
      }
      return lerp(41.0, 34.0, std::pow(g, 0.8));
    }
    return 0.0;
  }

  // Hills on the horizon: far ones hazy brown, their ridges touched by the low sun.
  bool hill(double x, double y, double& tone) const {
    for (const auto& h : hills_) {
      if (x < h[0] || x > h[1]) {
        continue;
      }
      const double u = (x - h[0]) / (h[1] - h[0]);
      const double peak = h[2];
      double shape = u < peak ? std::sin(0.5 * PI * u / peak) : std::cos(0.5 * PI * (u - peak) / (1.0 - peak));
      shape = std::pow(std::max(shape, 0.0), 1.3);
      const double top = horizon_ - h[3] * shape - 1.2 * noise(x / 5.0, 31) * shape - 0.6 * noise(x / 2.0, 37);
      if (y >= top) {
        tone = y < top + 1.0 ? lerp(h[4], 33.0, 0.6 * glow(x, y) + 0.2) : h[4];
        return true;
      }
    }
    return false;
  }

  double upper(double x, double y) const {
    double tone = 0.0;
    if (hill(x, y, tone)) {
      return tone;
    }
    bool hit = false;
    const double c = cloud(x, y, hit);
    if (hit) {
      return c;
    }
    const double disc = sun(x, y);
    return disc >= 0.0 ? disc : sky(x, y);
  }

  // The sea mirrors the sky, broken up by waves that get wider and slower toward the
  // viewer, darkening to brown in the foreground; on the path below the sun the wave
  // crests flash white and yellow.
  double sea(double x, double y) const {
    const double dy = y - horizon_ + 1.0;
    const double depth = (y - horizon_) / (HEIGHT - horizon_);
    // Perspective: a wave of fixed size covers more rows the nearer it is.
    const double phase = waves_[0] * std::log(dy + 1.0) * 2.0 * PI + 1.3 * noise(x * 3.0 / (dy + 4.0), 11) +
                         0.6 * noise(x / (dy * 0.8 + 3.0), 13);
    const double crest = std::sin(phase);
    const double shift = waves_[1] * crest * (1.0 + dy * 0.08);
    const double mirror_y = horizon_ - dy * waves_[2];
    double reflected = upper(std::clamp(x + shift, 0.0, WIDTH - 1.0), std::max(mirror_y, 0.0));
    if (reflected == BLACK) {
      reflected = 41.0;
    }
    // Darker water, warmer where it mirrors the lit sky, brown in the foreground.
    double tone = lerp(reflected, sea_[0], 0.55);
    tone = lerp(tone, sea_[1], std::pow(depth, sea_[2]));
    tone += 1.2 * crest * (0.4 + depth);
    const double half_width = glitter_[0] + glitter_[1] * dy;
    const double path = std::exp(-std::pow((x - sun_[0]) / half_width, 2.0)) * glitter_[2];
    // Crests break into short flashes, longer toward the viewer.
    const double flash = crest + 0.5 * path * noise(x / (1.5 + dy * 0.12), 17 + static_cast<std::int32_t>(phase / PI));
    if (flash > 1.0 - 1.5 * path) {
      return 22.0 + 4.0 * (1.0 - path) + 2.0 * depth;
    }
    return lerp(tone, 30.0, 0.5 * path);
  }

  void draw_boat(std::vector<float>& tones) const {
    const double bx = boat_[0];
    const double by = boat_[1];
    const double len = boat_[2];
    auto put = [&tones](double px, double py, float v) {
      const int ix = static_cast<int>(std::lround(px));
      const int iy = static_cast<int>(std::lround(py));
      if (ix >= 0 && ix < WIDTH && iy >= 0 && iy < HEIGHT) {
        tones[static_cast<std::size_t>(iy * WIDTH + ix)] = v;
      }
    };
    // Hull: three rows narrowing to the keel; a mast; a mainsail aft of it and a jib
    // forward, with a pixel of light between jib and mast so the rig reads as two sails.
    auto row = [&put](double from, double to, double y) {
      for (double x = from; x <= to; x += 1.0) {
        put(x, y, BLACK);
      }
    };
    row(bx - len / 2, bx + len / 2, by - 2);
    row(bx - len / 2 + 1, bx + len / 2 - 1, by - 1);
    row(bx - len / 2 + 3, bx + len / 2 - 3, by);
    const double mast = bx - 1;
    const double height = len * 1.15;
    const double top = by - 3 - height;
    for (double y = top; y <= by - 3; y += 1.0) {
      put(mast, y, BLACK);
      const double f = (y - top) / height;  // 0 at the masthead, 1 at the deck
      if (y <= by - 4) {
        row(mast - f * len * 0.42, mast - 1, y);
        const double jib = (y - top - 3) / (height - 3);
        if (jib > 0) {
          row(mast + 2, mast + 1 + jib * len * 0.38, y);
        }
      }
    }
    // Its reflection, broken by the waves.
    for (int k = 1; k <= 9; ++k) {
      const double y = by + k;
      const double w = k < 3 ? len / 2 - 2 : 2.5 * (1.0 - k / 11.0) + 1.0;
      for (double x = bx - w; x <= bx + w; x += 1.0) {
        if (noise(x / 2.0 + k * 5.0, 43) > -0.2 + 0.1 * k) {
          put(x + (k % 2 ? 1 : -1), y, BLACK);
        }
      }
    }
  }

  static void draw_bird(std::vector<float>& tones, double bx, double by, double span) {
    for (double t = -1.0; t <= 1.0; t += 0.5 / span) {
      const double a = std::fabs(t);
      // Two wings rising from the body and drooping at the tips.
      const double y = by - span * 0.55 * std::sin(PI * a) * (1.0 - 0.4 * a) + span * 0.15 * a;
      const int ix = static_cast<int>(std::lround(bx + t * span));
      const int iy = static_cast<int>(std::lround(y));
      if (ix >= 0 && ix < WIDTH && iy >= 0 && iy < HEIGHT) {
        tones[static_cast<std::size_t>(iy * WIDTH + ix)] = BLACK;
      }
    }
  }

  double horizon_;
  std::vector<double> sky_, sun_, glow_, rays_;
  std::vector<std::vector<double>> clouds_, hills_;
  std::vector<double> sea_, waves_, glitter_, boat_;
  std::vector<std::vector<double>> birds_;
};

}  // namespace

std::vector<float> paint_sunset(const SceneValues& scene) { return Sunset(scene).paint(); }

}  // namespace picturetool
