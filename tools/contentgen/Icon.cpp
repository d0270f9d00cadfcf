// The game's icon: a gun sight over a low red sun on a dark tile, the colours
// of the level's sky. Drawn for each size from the same shapes, with the
// strokes kept whole pixels wide so that the sight still reads at 16
// pixels. The Windows icon file holds the same pictures as PNG entries.
#include <algorithm>
#include <cmath>

#include "contentgen/Content.h"
#include "contentgen/PngFile.h"

namespace {

constexpr int Samples = 8;

struct TIconShapes {
  double Side, Corner, Sun, RingRadius, RingHalf, ArmHalf, ArmIn, ArmOut, Dot;
};

// The centre lies on a pixel corner, so strokes an even number of pixels wide
// and radii of whole pixels keep the small sizes sharp; below 40 pixels the
// arms stop at the ring, leaving the dot alone in the middle.
TIconShapes ShapesFor(int side) {
  const double s = side;
  auto whole = [](double v) { return std::max(1.0, std::floor(v + 0.5)); };
  TIconShapes k;
  k.Side = s;
  k.Corner = 0.2 * s;
  k.Sun = 0.4 * s;
  k.RingRadius = whole(0.25 * s);
  k.RingHalf = whole(0.045 * s);
  k.ArmHalf = k.RingHalf;
  k.ArmIn = side < 40 ? k.RingRadius : whole(0.1 * s);
  k.ArmOut = whole(0.4 * s);
  k.Dot = whole(0.05 * s);
  return k;
}

bool InTile(const TIconShapes& k, double x, double y) {
  const double r = k.Corner;
  const double cx = std::clamp(x, r, k.Side - r), cy = std::clamp(y, r, k.Side - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x <= k.Side && y <= k.Side;
}

bool InSight(const TIconShapes& k, double dx, double dy) {
  const double d = std::sqrt(dx * dx + dy * dy);
  if (std::fabs(d - k.RingRadius) <= k.RingHalf) return true;
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  // A square dot at the small sizes fills whole pixels.
  if (k.Side < 40 ? std::max(ax, ay) <= k.Dot : d <= k.Dot) return true;
  const bool alongX = ay <= k.ArmHalf && ax >= k.ArmIn && ax <= k.ArmOut;
  const bool alongY = ax <= k.ArmHalf && ay >= k.ArmIn && ay <= k.ArmOut;
  return alongX || alongY;
}

// The colour under one sample; alpha 0 outside the tile.
TRgba Sample(const TIconShapes& k, double x, double y) {
  if (!InTile(k, x, y)) return {0, 0, 0, 0};
  const double c = k.Side / 2, dx = x - c, dy = y - c;
  if (InSight(k, dx, dy)) return {0.07, 0.02, 0.02, 1};
  const double d = std::sqrt(dx * dx + dy * dy) / k.Sun;
  if (d <= 1) return Mix({1.0, 0.7, 0.25, 1}, {0.85, 0.13, 0.05, 1}, d * d);
  return Mix({0.36, 0.07, 0.07, 1}, {0.13, 0.03, 0.04, 1}, y / k.Side);
}

void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

TCanvas MakeIcon(int side) {
  const TIconShapes k = ShapesFor(side);
  TCanvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Averaged with alpha weighting, so edge pixels keep the shape's colour.
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < Samples; ++sy)
        for (int sx = 0; sx < Samples; ++sx) {
          const TRgba p = Sample(k, x + (sx + 0.5) / Samples, y + (sy + 0.5) / Samples);
          r += p.R * p.A, g += p.G * p.A, b += p.B * p.A, a += p.A;
        }
      if (a > 0) c.Set(x, y, {r / a, g / a, b / a, a / (Samples * Samples)});
    }
  return c;
}

std::vector<uint8_t> IconFile(const std::vector<int>& sides) {
  std::vector<std::vector<uint8_t>> pngs;
  for (int s : sides) {
    const TCanvas icon = MakeIcon(s);
    pngs.push_back(EncodePortablePng(static_cast<uint32_t>(s), static_cast<uint32_t>(s), icon.Bytes()));
  }
  std::vector<uint8_t> out;
  PutLE(out, 0, 2);
  PutLE(out, 1, 2); // an icon, not a cursor
  PutLE(out, static_cast<uint32_t>(sides.size()), 2);
  uint32_t offset = static_cast<uint32_t>(6 + 16 * sides.size());
  for (size_t i = 0; i < sides.size(); ++i) {
    const uint32_t side = sides[i] >= 256 ? 0 : static_cast<uint32_t>(sides[i]); // 0 stands for 256
    PutLE(out, side, 1);
    PutLE(out, side, 1);
    PutLE(out, 0, 1); // no palette
    PutLE(out, 0, 1);
    PutLE(out, 1, 2);  // planes
    PutLE(out, 32, 2); // bits per pixel
    PutLE(out, static_cast<uint32_t>(pngs[i].size()), 4);
    PutLE(out, offset, 4);
    offset += static_cast<uint32_t>(pngs[i].size());
  }
  for (const auto& p : pngs) out.insert(out.end(), p.begin(), p.end());
  return out;
}
