/*
 * Paints on a grid of double-valued pixels and turns the result into 8-bit RGBA bytes for a PNG.
 * Colours keep straight alpha and full precision until Bytes clamps and rounds them, so stacked
 * layers do not pile up rounding errors. Shapes work out a coverage at each pixel centre and hand
 * it to Blend, while Mottle overwrites pixels through Set. All noise rests on Hash: HashUnit makes
 * a fraction of it, the lattice functions interpolate between such fractions, and the fbm
 * functions sum octaves. The noise keeps no state, so a value depends on its coordinates and seed,
 * not on painting order.
 */
#include "contentgen/Paint.h"

#include <algorithm>
#include <cmath>

#include "contentgen/Maths.h"
#include "contentgen/PngFile.h"
#include "world/Writers.h"

TRgba Mix(const TRgba& a, const TRgba& b, double t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}
TRgba Scaled(const TRgba& c, double k) { return {c.R * k, c.G * k, c.B * k, c.A}; }
double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
double SmoothStep(double e0, double e1, double x) {
  // The edges must differ, or this divides by zero. With edges 2 and 6, x = 3 gives t = 0.25 and a
  // result of 0.15625.
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

TCanvas::TCanvas(int width, int height, const TRgba& fill)
    : W(width), H(height), Px(static_cast<size_t>(width) * height, fill) {}

TRgba TCanvas::Get(int x, int y) const {
  // Outside the canvas this yields the default TRgba, which is opaque black, not the transparent
  // default fill.
  if (x < 0 || y < 0 || x >= W || y >= H) return {};
  return Px[static_cast<size_t>(y) * W + x];
}

void TCanvas::Set(int x, int y, const TRgba& c) {
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  Px[static_cast<size_t>(y) * W + x] = c;
}

void TCanvas::Blend(int x, int y, const TRgba& c, double coverage) {
  // Disc and Stroke do not clip their boxes to the canvas and rely on this test.
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  TRgba& d = Px[static_cast<size_t>(y) * W + x];
  double a = Clamp01(c.A * coverage);
  // Half-opaque c over a half-opaque pixel gives 0.5 + 0.25 = 0.75, and c then supplies 0.5 /
  // 0.75, two thirds of the colour.
  double outA = a + d.A * (1 - a);
  if (outA <= 0) {
    d = {0, 0, 0, 0};
    return;
  }
  d.R = (c.R * a + d.R * d.A * (1 - a)) / outA;
  d.G = (c.G * a + d.G * d.A * (1 - a)) / outA;
  d.B = (c.B * a + d.B * d.A * (1 - a)) / outA;
  // Written last, because the three colour lines still need the old alpha.
  d.A = outA;
}

void TCanvas::FillRect(int x0, int y0, int x1, int y1, const TRgba& c) {
  for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(W, x1); ++x) Set(x, y, c);
}

std::vector<uint8_t> TCanvas::Bytes() const {
  std::vector<uint8_t> out;
  out.reserve(Px.size() * 4);
  // Clamping comes before the cast, since converting an out-of-range double to uint8_t is
  // undefined.
  auto q = [](double v) { return static_cast<uint8_t>(std::nearbyint(Clamp01(v) * 255.0)); };
  for (const TRgba& p : Px) {
    out.push_back(q(p.R));
    out.push_back(q(p.G));
    out.push_back(q(p.B));
    out.push_back(q(p.A));
  }
  return out;
}

void TCanvas::Save(const std::string& path) const {
  WriteBytes(path, EncodePortablePng(static_cast<uint32_t>(W), static_cast<uint32_t>(H), Bytes()));
}

void Mottle(TCanvas& c, const TRect2& r, const TRgba& base, const TRgba& dark, int period, uint32_t seed) {
  const double w = r.X1 - r.X0, h = r.Y1 - r.Y0;
  for (int y = r.Y0; y < r.Y1; ++y)
    for (int x = r.X0; x < r.X1; ++x) {
      double u = (x - r.X0 + 0.5) / w, v = (y - r.Y0 + 0.5) / h;
      double n = TileFbm(u, v, period, 4, seed);
      // Grain is hashed from canvas coordinates and moves t by at most 0.06 either way.
      double grain = HashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) - 0.5;
      double t = Clamp01(SmoothStep(0.3, 0.75, n) + grain * 0.12);
      TRgba p = Mix(base, dark, t);
      p.A = base.A;
      c.Set(x, y, p);
    }
}

void Disc(TCanvas& c, double cx, double cy, double radius, const TRgba& colour, double soft) {
  int x0 = static_cast<int>(std::floor(cx - radius - soft)), x1 = static_cast<int>(std::ceil(cx + radius + soft));
  int y0 = static_cast<int>(std::floor(cy - radius - soft)), y1 = static_cast<int>(std::ceil(cy + radius + soft));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double d = Hypot(x + 0.5 - cx, y + 0.5 - cy);
      // Coverage falls from 1 to 0 across soft pixels centred on the radius: radius 10, soft 2 and
      // d = 10 give 0.5. The lower bound lets soft = 0 draw a hard edge.
      double cover = Clamp01((radius + soft * 0.5 - d) / std::max(soft, 1e-6));
      if (cover > 0) c.Blend(x, y, colour, cover);
    }
}

void Stroke(TCanvas& c, double x0, double y0, double x1, double y1, double width, const TRgba& colour) {
  double len = Hypot(x1 - x0, y1 - y0);
  int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - width)), bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + width));
  int by0 = static_cast<int>(std::floor(std::min(y0, y1) - width)), by1 = static_cast<int>(std::ceil(std::max(y0, y1) + width));
  for (int y = by0; y <= by1; ++y)
    for (int x = bx0; x <= bx1; ++x) {
      double px = x + 0.5, py = y + 0.5;
      // Position of the nearest point along the segment; clamping it rounds the ends, and a zero
      // length draws a dot.
      double t = len > 0 ? Clamp01(((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / (len * len)) : 0;
      double d = Hypot(px - (x0 + (x1 - x0) * t), py - (y0 + (y1 - y0) * t));
      double cover = Clamp01(width * 0.5 + 0.5 - d);
      if (cover > 0) c.Blend(x, y, colour, cover);
    }
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  auto mix = [](uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
  };
  uint32_t h = mix(a + 0x9e3779b9u);
  h = mix(h ^ (b + 0x85ebca6bu));
  h = mix(h ^ (c + 0xc2b2ae35u));
  h = mix(h ^ (d + 0x27d4eb2fu));
  return h;
}

double HashUnit(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // The top 24 bits times 2^-24, so the largest result stays just below 1.
  return (Hash(a, b, c, d) >> 8) * (1.0 / 16777216.0);
}

namespace {
// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a crease.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
uint32_t Wrap(long long i, int period) {
  // The remainder keeps the sign of i: -1 with period 8 gives -1, corrected to 7. The period must
  // be positive.
  long long m = i % period;
  return static_cast<uint32_t>(m < 0 ? m + period : m);
}
} // namespace

double TileNoise(double x, double y, int period, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  long long ix = static_cast<long long>(fx), iy = static_cast<long long>(fy);
  double tx = Fade(x - fx), ty = Fade(y - fy);
  uint32_t x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
  uint32_t y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
  double a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
  double c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
  double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

double TileFbm(double u, double v, int basePeriod, int octaves, uint32_t seed) {
  double sum = 0, amp = 0.5, norm = 0;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    // Scaling by the octave's own period makes u from 0 to 1 span whole periods, so each octave
    // tiles.
    sum += amp * TileNoise(u * period, v * period, period, seed + 101u * o);
    norm += amp;
    amp *= 0.5;
    period *= 2;
  }
  // Four octaves sum to a norm of 0.9375; dividing by it restores the full range. At least one
  // octave is needed.
  return sum / norm;
}

double Noise3(double x, double y, double z, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  // Going through long long keeps negative coordinates defined; -1 becomes the largest uint32_t,
  // and adding 1 wraps to 0, so cells still join across zero.
  auto ix = static_cast<uint32_t>(static_cast<long long>(fx));
  auto iy = static_cast<uint32_t>(static_cast<long long>(fy));
  auto iz = static_cast<uint32_t>(static_cast<long long>(fz));
  double tx = Fade(x - fx), ty = Fade(y - fy), tz = Fade(z - fz);
  auto h = [&](uint32_t dx, uint32_t dy, uint32_t dz) { return HashUnit(ix + dx, iy + dy, iz + dz, seed); };
  auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  double x00 = lerp(h(0, 0, 0), h(1, 0, 0), tx), x10 = lerp(h(0, 1, 0), h(1, 1, 0), tx);
  double x01 = lerp(h(0, 0, 1), h(1, 0, 1), tx), x11 = lerp(h(0, 1, 1), h(1, 1, 1), tx);
  return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

double Fbm3(double x, double y, double z, int octaves, uint32_t seed) {
  double sum = 0, amp = 0.5, norm = 0, f = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise3(x * f, y * f, z * f, seed + 131u * o);
    norm += amp;
    amp *= 0.5;
    f *= 2.03;
  }
  return sum / norm;
}

uint32_t TRng::Next() {
  // A zero state would stay zero for good, which is why the constructor replaces a zero seed.
  S ^= S << 13;
  S ^= S >> 17;
  S ^= S << 5;
  return S;
}
double TRng::Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
double TRng::Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
