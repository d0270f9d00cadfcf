// Drawing helpers of the content generator: an RGBA canvas in doubles,
// hash noise (tileable in 2D, free in 3D) and a seeded random sequence. Every
// picture the generator makes is painted through these, so equal seeds give
// equal bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TRgba {
  double R = 0, G = 0, B = 0, A = 1;
};

TRgba Mix(const TRgba& a, const TRgba& b, double t);
TRgba Scaled(const TRgba& c, double k); // RGB times k, alpha kept
double Clamp01(double v);
double SmoothStep(double e0, double e1, double x);

class TCanvas {
public:
  TCanvas(int width, int height, const TRgba& fill = {0, 0, 0, 0});
  int Width() const { return W; }
  int Height() const { return H; }
  // (x, y) with y = 0 the top row, as the picture is stored.
  TRgba Get(int x, int y) const;
  void Set(int x, int y, const TRgba& c);
  // Source-over blend of c, its alpha times coverage.
  void Blend(int x, int y, const TRgba& c, double coverage = 1);
  void FillRect(int x0, int y0, int x1, int y1, const TRgba& c); // [x0, x1) x [y0, y1)
  // Writes the picture as a PNG with 8-bit channels (rounded to nearest),
  // through the generator's own encoder (contentgen/PngFile.h).
  void Save(const std::string& path) const;
  std::vector<uint8_t> Bytes() const;

private:
  int W, H;
  std::vector<TRgba> Px;
};

// Pixel rectangle [X0, X1) x [Y0, Y1), rows counted from the top.
struct TRect2 {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// base darkened towards dark by noise of the given lattice period (tileable
// across the rectangle) and a little fine grain.
void Mottle(TCanvas& c, const TRect2& r, const TRgba& base, const TRgba& dark, int period, uint32_t seed);
// A soft-edged disc blended over the canvas; soft is the edge width in pixels.
void Disc(TCanvas& c, double cx, double cy, double radius, const TRgba& colour, double soft = 1);
// A thick line segment with soft ends, blended.
void Stroke(TCanvas& c, double x0, double y0, double x1, double y1, double width, const TRgba& colour);

uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
double HashUnit(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0); // [0, 1)

// Value noise on an integer lattice that repeats every period cells, so a
// picture spanning exactly period cells tiles. Result in [0, 1].
double TileNoise(double x, double y, int period, uint32_t seed);
// Octaves of TileNoise, each doubling the period; result in [0, 1].
double TileFbm(double u, double v, int basePeriod, int octaves, uint32_t seed);
double Noise3(double x, double y, double z, uint32_t seed);
double Fbm3(double x, double y, double z, int octaves, uint32_t seed);

// A fixed sequence of pseudo-random numbers (xorshift); no global state.
class TRng {
public:
  explicit TRng(uint32_t seed) : S(seed ? seed : 0x9e3779b9u) {}
  uint32_t Next();
  double Unit();                     // [0, 1)
  double Range(double lo, double hi); // [lo, hi)

private:
  uint32_t S;
};
