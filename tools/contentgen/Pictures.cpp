// World textures (tileable: every pattern repeats across the picture), the
// six sky faces, painted as one function of direction so that they meet at
// their edges, and the red damage picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "contentgen/Content.h"
#include "contentgen/Maths.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Tau = 2 * Pi;
constexpr int TexSide = 256;

using TPainter = TRgba (*)(double u, double v, int x, int y);

TCanvas Paint(TPainter painter) {
  TCanvas c(TexSide, TexSide);
  for (int y = 0; y < TexSide; ++y)
    for (int x = 0; x < TexSide; ++x) {
      TRgba p = painter((x + 0.5) / TexSide, (y + 0.5) / TexSide, x, y);
      p.A = 1;
      c.Set(x, y, p);
    }
  return c;
}

double Grain(int x, int y, uint32_t seed) { return HashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) - 0.5; }

// Distance to the nearest edge of a cell of a running-bond grid, and the
// cell's id; rows of height rowH, cells of width cellW, odd rows shifted by
// half a cell. All sizes divide the picture, so the pattern tiles.
struct TCell {
  double Edge;
  uint32_t Id;
  double Cu, Cv; // position inside the cell, 0..1
};
TCell BondCell(int x, int y, int cellW, int rowH, int shift) {
  int row = y / rowH;
  int sx = (row % 2) ? shift : 0;
  int xs = (x + sx) % TexSide;
  int col = xs / cellW;
  double ix = xs - col * cellW + 0.5, iy = y - row * rowH + 0.5;
  double edge = std::min(std::min(ix, cellW - ix), std::min(iy, rowH - iy));
  return {edge, Hash(static_cast<uint32_t>(col), static_cast<uint32_t>(row), 99), ix / cellW, iy / rowH};
}

TRgba Flagstones(double u, double v, int x, int y) {
  TCell c = BondCell(x, y, 64, 64, 32);
  double n = TileFbm(u, v, 8, 5, 1);
  double tone = 0.62 + 0.12 * ((c.Id & 255) / 255.0 - 0.5) + 0.25 * (n - 0.5) + 0.04 * Grain(x, y, 1);
  TRgba stone{tone * 1.02, tone * 0.98, tone * 0.92, 1};
  double bevel = SmoothStep(1.5, 6, c.Edge);
  stone = Scaled(stone, 0.7 + 0.3 * bevel);
  if (c.Edge < 2.0) stone = {0.25, 0.24, 0.22, 1};
  double crack = std::fabs(TileFbm(u, v, 4, 4, 2) - 0.5);
  if (crack < 0.006) stone = Scaled(stone, 0.75);
  return stone;
}

TRgba Bricks(double u, double v, int x, int y) {
  TCell c = BondCell(x, y, 64, 32, 32);
  double n = TileFbm(u, v, 16, 4, 3);
  double hue = (c.Id & 255) / 255.0;
  TRgba brick = Mix({0.72, 0.42, 0.32, 1}, {0.55, 0.33, 0.28, 1}, hue);
  brick = Scaled(brick, 0.85 + 0.3 * (n - 0.5) + 0.05 * Grain(x, y, 3));
  brick = Scaled(brick, 0.75 + 0.25 * SmoothStep(1, 4, c.Edge));
  if (c.Edge < 2.5) brick = Scaled(TRgba{0.62, 0.6, 0.56, 1}, 0.85 + 0.2 * n);
  return brick;
}

TRgba Rock(double u, double v, int x, int y) {
  double warp = TileFbm(u, v, 4, 4, 5);
  double strata = 0.5 + 0.5 * Sine((v * 6 + warp * 1.6) * Tau);
  double n = TileFbm(u, v, 8, 5, 6);
  double tone = 0.45 + 0.25 * n + 0.12 * strata + 0.04 * Grain(x, y, 6);
  double crack = std::fabs(TileFbm(u, v, 4, 5, 7) - 0.5);
  if (crack < 0.007) tone *= 0.72;
  return {tone * 1.05, tone * 0.97, tone * 0.88, 1};
}

TRgba Metal(double u, double v, int x, int y) {
  const int plate = 128;
  int px = x % plate, py = y % plate;
  double edge = std::min(std::min(px + 0.5, plate - px - 0.5), std::min(py + 0.5, plate - py - 0.5));
  double brushed = TileFbm(u * 0.5, v * 8, 2, 3, 8);
  double tone = 0.55 + 0.12 * brushed + 0.03 * Grain(x, y, 8);
  TRgba m{tone * 0.95, tone * 0.97, tone, 1};
  double rust = TileFbm(u, v, 4, 5, 9);
  if (rust > 0.66) m = Mix(m, {0.5, 0.28, 0.14, 1}, 0.8 * SmoothStep(0.66, 0.78, rust));
  if (edge < 3) m = Scaled(m, edge < 1.5 ? 0.35 : 1.25);
  // Rivets every 16 pixels along the plate edges.
  double rx = std::fmod(px + 0.5, 16.0) - 8, ry = std::fmod(py + 0.5, 16.0) - 8;
  bool nearEdge = edge > 3 && edge < 11;
  if (nearEdge) {
    double ax = std::min(px + 0.5, plate - px - 0.5) < 11 ? (std::min(px + 0.5, plate - px - 0.5) - 7) : rx;
    double ay = std::min(py + 0.5, plate - py - 0.5) < 11 ? (std::min(py + 0.5, plate - py - 0.5) - 7) : ry;
    double d = Hypot(ax, ay);
    if (d < 2.6) m = Scaled(m, 1.35 - 0.2 * (ax + ay) / 2.6);
  }
  return m;
}

TRgba Planks(double u, double v, int x, int y) {
  const int plankH = 32;
  int row = y / plankH;
  int cut = static_cast<int>(Hash(static_cast<uint32_t>(row), 0, 10) % 4) * 64;
  int xs = (x + cut) % TexSide;
  int piece = xs < 128 ? 0 : 1;
  double edgeY = std::min(y % plankH + 0.5, plankH - y % plankH - 0.5);
  double edgeX = std::min(std::fabs(xs + 0.5 - 0), std::fabs(xs + 0.5 - 128));
  edgeX = std::min(edgeX, std::fabs(xs + 0.5 - 256));
  uint32_t id = Hash(static_cast<uint32_t>(row), static_cast<uint32_t>(piece), 11);
  double grain = TileFbm(u, v * 8, 2, 4, 12 + (id & 7));
  double ring = 0.5 + 0.5 * Sine((v * 40 + grain * 5 + (id & 15)) * Tau * 0.5);
  TRgba wood = Mix({0.66, 0.48, 0.30, 1}, {0.42, 0.28, 0.16, 1}, ring * 0.6 + 0.2 * ((id >> 8 & 255) / 255.0));
  wood = Scaled(wood, 0.92 + 0.08 * Grain(x, y, 12));
  if (edgeY < 1.5 || edgeX < 1.0) wood = Scaled(wood, 0.35);
  double nail = Hypot(std::fmod(xs + 0.5, 128.0) - 8, (y % plankH + 0.5) - 16);
  if (nail < 2) wood = {0.2, 0.18, 0.17, 1};
  return wood;
}

TRgba Grass(double u, double v, int x, int y) {
  double n = TileFbm(u, v, 8, 5, 13);
  double patches = TileFbm(u, v, 2, 3, 14);
  TRgba g = Mix({0.42, 0.58, 0.24, 1}, {0.55, 0.48, 0.30, 1}, SmoothStep(0.45, 0.7, patches));
  g = Scaled(g, 0.7 + 0.5 * n);
  double blade = HashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y / 3), 15);
  if (blade > 0.8) g = Scaled(g, 1.18);
  else if (blade < 0.12) g = Scaled(g, 0.78);
  return g;
}

// A meander band between two plain rims, cut into stone.
TRgba Frieze(double u, double v, int x, int y) {
  double n = TileFbm(u, v, 8, 4, 16);
  double tone = 0.62 + 0.16 * (n - 0.5) + 0.03 * Grain(x, y, 16);
  TRgba stone{tone * 1.03, tone, tone * 0.9, 1};
  int band = y % 128;
  if (band < 8 || (band >= 120)) return Scaled(stone, 0.9);
  if (band < 12 || band >= 116) return Scaled(stone, 0.55);
  // Key pattern: 32 px motif cells.
  int cx = x % 32, cy = (band - 12) % 52;
  int gx = cx / 4, gy = cy / 4; // 8 x 13 grid of 4 px
  static const char* motif[13] = {"########", "#......#", "#.####.#", "#.#..#.#", "#.#.##.#", "#.#....#",
                                  "#.######", "#......#", "######.#", "#....#.#", "#.##.#.#", "#.#..#.#",
                                  "#.#.###."};
  bool raised = motif[std::min(gy, 12)][gx] == '#';
  return raised ? Scaled(stone, 1.08) : Scaled(stone, 0.5);
}

TRgba Lava(double u, double v, int x, int y) {
  double n = TileFbm(u, v, 4, 5, 17);
  double cells = std::fabs(TileFbm(u, v, 8, 3, 18) - 0.5) * 2;
  double heat = Clamp01(1 - cells * 5) * 0.8 + SmoothStep(0.55, 0.8, n) * 0.4;
  TRgba crust = Scaled(TRgba{0.22, 0.16, 0.14, 1}, 0.8 + 0.4 * n + 0.05 * Grain(x, y, 17));
  TRgba glow = Mix({0.95, 0.35, 0.05, 1}, {1.0, 0.9, 0.4, 1}, Clamp01(heat - 0.3));
  return Mix(crust, glow, Clamp01(heat));
}

TRgba Dirt(double u, double v, int x, int y) {
  double n = TileFbm(u, v, 8, 5, 19);
  double pebble = TileFbm(u, v, 64, 2, 20);
  double tone = 0.5 + 0.3 * (n - 0.5) + 0.06 * Grain(x, y, 19);
  TRgba d{tone * 1.1, tone * 0.92, tone * 0.7, 1};
  if (pebble > 0.68) d = Scaled(Mix(d, {0.7, 0.68, 0.62, 1}, 0.6), 1.05);
  return d;
}

// Large dressed blocks for the high outer walls.
TRgba Ashlar(double u, double v, int x, int y) {
  TCell c = BondCell(x, y, 128, 64, 64);
  double n = TileFbm(u, v, 8, 5, 21);
  double tone = 0.5 + 0.1 * ((c.Id & 255) / 255.0 - 0.5) + 0.22 * (n - 0.5) + 0.04 * Grain(x, y, 21);
  TRgba s{tone, tone * 0.98, tone * 0.95, 1};
  s = Scaled(s, 0.72 + 0.28 * SmoothStep(1, 8, c.Edge));
  if (c.Edge < 2) s = {0.18, 0.17, 0.16, 1};
  double moss = TileFbm(u, v, 4, 4, 22) * (1 - c.Cv);
  if (moss > 0.45) s = Mix(s, {0.3, 0.42, 0.2, 1}, SmoothStep(0.45, 0.6, moss) * 0.6);
  return s;
}

const std::array<TPainter, WorldTextureCount> WorldPainters = {Flagstones, Bricks, Rock,  Metal, Planks,
                                                               Grass,      Frieze, Lava,  Dirt,  Ashlar};

// ---------------------------------------------------------------- sky

struct TV3 {
  double X, Y, Z;
};

// Corners (0,0), (1,0), (0,1) of each face as the sky box draws it.
const TV3 SkyCorners[6][3] = {
    {{100, -100, 100}, {-100, -100, 100}, {100, 100, 100}},
    {{100, -100, -100}, {100, -100, 100}, {100, 100, -100}},
    {{-100, -100, -100}, {100, -100, -100}, {-100, 100, -100}},
    {{-100, -100, 100}, {-100, -100, -100}, {-100, 100, 100}},
    {{100, 100, -100}, {100, 100, 100}, {-100, 100, -100}},
    {{-100, -100, -100}, {-100, -100, 100}, {100, -100, -100}},
};

// The box is centred 39 units above the eye: directions are taken from the
// eye, so the painted horizon is where the player sees the horizon.
constexpr double EyeBelowCentre = 39;

double Ridge(double azimuth, uint32_t seed, double scale) {
  double n = Fbm3(Cosine(azimuth) * scale, Sine(azimuth) * scale, 0.5, 5, seed);
  return n;
}

TRgba SkyColour(TV3 p) {
  double dx = p.X, dy = p.Y + EyeBelowCentre, dz = p.Z;
  double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  dx /= len, dy /= len, dz /= len;
  double elevation = ArcSine(std::clamp(dy, -1.0, 1.0));
  double azimuth = ArcTan2(dx, dz);
  // The sky colour keeps red at 0.8 and green at 0.4 and drops blue: the
  // picture paints in brightness and in the balance of red against green,
  // from a deep red zenith to an orange horizon.
  double up = Clamp01(elevation / (Pi / 2));
  TRgba sky = Mix({0.95, 0.62, 0.5, 1}, {0.72, 0.36, 0.3, 1}, SmoothStep(0.0, 0.35, up));
  sky = Mix(sky, {0.40, 0.15, 0.2, 1}, SmoothStep(0.3, 1.0, up));
  // The sun low in the south-west with a wide glow.
  const double sunAz = 3.6, sunEl = 0.16;
  TV3 sun{Sine(sunAz) * Cosine(sunEl), Sine(sunEl), Cosine(sunAz) * Cosine(sunEl)};
  double cosSun = dx * sun.X + dy * sun.Y + dz * sun.Z;
  double glow = Power(Clamp01((cosSun + 1) / 2), 16);
  sky = Mix(sky, {1, 1, 0.9, 1}, Clamp01(glow * 0.9));
  // Clouds: streaky banks, lit from below on the sun's side.
  if (dy > -0.05) {
    double h = 1.0 / std::max(dy + 0.12, 0.05);
    double cx = dx * h * 0.6, cz = dz * h * 0.6;
    double n = Fbm3(cx * 1.3, cz * 1.3 * 2.2, 0.3, 6, 501);
    double cover = SmoothStep(0.44, 0.66, n) * SmoothStep(-0.02, 0.08, dy);
    double shade = 0.45 + 0.6 * Fbm3(cx * 2.6 + 3, cz * 5, 1.7, 4, 502);
    TRgba cloud = Mix({0.42, 0.18, 0.2, 1}, {1.0, 1.0, 0.95, 1}, Clamp01(shade * 0.9 + glow * 0.8));
    sky = Mix(sky, cloud, cover * 0.95);
  }
  if (cosSun > 0.9994) sky = {1, 1, 1, 1};
  // Two ranges of mountains around the horizon, the nearer one darker.
  double far = 0.035 + 0.09 * Ridge(azimuth, 601, 2.2);
  double near = 0.0 + 0.07 * SmoothStep(0.35, 0.8, Ridge(azimuth + 1.3, 602, 3.7));
  if (elevation < far) sky = Mix({0.5, 0.3, 0.3, 1}, sky, 0.3);
  if (elevation < near) sky = {0.26, 0.16, 0.16, 1};
  if (elevation < 0) sky = Mix({0.26, 0.16, 0.16, 1}, {0.12, 0.08, 0.08, 1}, Clamp01(-elevation * 3));
  return sky;
}

} // namespace

TCanvas MakeWorldTexture(int index) { return Paint(WorldPainters[std::clamp(index, 0, WorldTextureCount - 1)]); }

TCanvas MakeSkyFace(int face) {
  const int side = 512;
  const TV3* c = SkyCorners[std::clamp(face, 1, 6) - 1];
  TCanvas out(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // The picture's top row is t = 1 once the loader has turned it over.
      double s = (x + 0.5) / side, t = 1 - (y + 0.5) / side;
      TV3 p{c[0].X + s * (c[1].X - c[0].X) + t * (c[2].X - c[0].X), c[0].Y + s * (c[1].Y - c[0].Y) + t * (c[2].Y - c[0].Y),
            c[0].Z + s * (c[1].Z - c[0].Z) + t * (c[2].Z - c[0].Z)};
      TRgba col = SkyColour(p);
      col.A = 1;
      out.Set(x, y, col);
    }
  return out;
}

TCanvas MakeDamagePicture() {
  const int side = 256;
  TCanvas c(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double u = (x + 0.5) / side * 2 - 1, v = (y + 0.5) / side * 2 - 1;
      double r = std::sqrt(u * u + v * v) / std::sqrt(2.0);
      double veins = TileFbm((x + 0.5) / side, (y + 0.5) / side, 4, 5, 801);
      double a = Clamp01(Power(Clamp01((r - 0.18) / 0.62), 1.4) + (veins - 0.5) * 0.5 * r);
      TRgba red = Mix({0.85, 0.02, 0.02, 1}, {0.45, 0.0, 0.0, 1}, Clamp01(veins * 1.2 - 0.2));
      red.A = Clamp01(0.08 + a * 0.92);
      c.Set(x, y, red);
    }
  return c;
}
