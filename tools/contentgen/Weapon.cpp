// The player's weapon and the two gore effects.
//
// The weapon camera looks along the model's -X axis with +Z to the left and
// +Y up, the eye at the origin; the gun sits below and ahead of the eye so that
// its impostor shows it in the lower half, pointing at the aiming point.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "contentgen/Content.h"
#include "contentgen/Maths.h"
#include "contentgen/Rig.h"

namespace {

constexpr int GunSkinSide = 256;

const TRect2 GDarkMetal{0, 0, 128, 64};
const TRect2 GLightMetal{128, 0, 256, 64};
const TRect2 GWood{0, 64, 128, 128};
const TRect2 GGlove{128, 64, 256, 128};
const TRect2 GSleeve{0, 128, 128, 192};
const TRect2 GFlash{128, 128, 256, 256};
const TRect2 GBrass{0, 192, 128, 256};

const TSkinSheet GunSheet{GunSkinSide};

TCanvas GunSkin() {
  TCanvas c(GunSkinSide, GunSkinSide, {0, 0, 0, 0});
  Mottle(c, GDarkMetal, {0.36, 0.37, 0.40, 1}, {0.16, 0.16, 0.18, 1}, 4, 41);
  for (int x = GDarkMetal.X0 + 6; x < GDarkMetal.X1; x += 16)
    for (int y = GDarkMetal.Y0; y < GDarkMetal.Y1; ++y) c.Blend(x, y, {0.1, 0.1, 0.12, 1}, 0.6);
  for (int y = GLightMetal.Y0; y < GLightMetal.Y1; ++y)
    for (int x = GLightMetal.X0; x < GLightMetal.X1; ++x) {
      double band = 0.5 + 0.5 * Cosine((y - GLightMetal.Y0) / 64.0 * Tau);
      double n = TileFbm((x - GLightMetal.X0) / 128.0, (y - GLightMetal.Y0) / 64.0, 8, 3, 42);
      double v = 0.45 + 0.35 * band + 0.1 * n;
      c.Set(x, y, {v, v, v * 1.04, 1});
    }
  for (int y = GWood.Y0; y < GWood.Y1; ++y)
    for (int x = GWood.X0; x < GWood.X1; ++x) {
      double u = (x - GWood.X0) / 128.0, v = (y - GWood.Y0) / 64.0;
      double grain = TileFbm(u * 0.25, v, 4, 4, 43);
      double ring = 0.5 + 0.5 * Sine((v * 9 + grain * 4) * Tau);
      TRgba wood = Mix({0.48, 0.28, 0.14, 1}, {0.28, 0.15, 0.07, 1}, ring * 0.7);
      c.Set(x, y, wood);
    }
  Mottle(c, GGlove, {0.30, 0.22, 0.16, 1}, {0.14, 0.10, 0.07, 1}, 4, 44);
  for (int y = GGlove.Y0 + 10; y < GGlove.Y1; y += 18)
    for (int x = GGlove.X0; x < GGlove.X1; x += 2) c.Blend(x, y, {0.5, 0.4, 0.3, 1}, 0.6);
  Mottle(c, GSleeve, {0.30, 0.34, 0.24, 1}, {0.15, 0.17, 0.11, 1}, 4, 45);
  Mottle(c, GBrass, {0.78, 0.62, 0.28, 1}, {0.45, 0.32, 0.12, 1}, 4, 46);
  // Muzzle flash: a many-pointed star, white-hot centre, fading alpha.
  const double cx = (GFlash.X0 + GFlash.X1) / 2.0, cy = (GFlash.Y0 + GFlash.Y1) / 2.0;
  for (int y = GFlash.Y0; y < GFlash.Y1; ++y)
    for (int x = GFlash.X0; x < GFlash.X1; ++x) {
      double dx = (x + 0.5 - cx) / 64.0, dy = (y + 0.5 - cy) / 64.0;
      double r = Hypot(dx, dy), a = ArcTan2(dy, dx);
      double spikes = 0.55 + 0.45 * Power(std::fabs(Cosine(a * 4)), 6) + 0.2 * Power(std::fabs(Cosine(a * 7 + 1)), 8);
      double alpha = Clamp01(1.2 * (1 - r / spikes));
      if (r > 0.97) alpha = 0;
      TRgba col = Mix({1.0, 0.55, 0.1, 1}, {1.0, 1.0, 0.85, 1}, Clamp01(1 - r * 1.6));
      col.A = alpha;
      c.Set(x, y, col);
    }
  return c;
}

double Kick(int i) {
  static const double k[10] = {0.7, 1.0, 0.85, 0.65, 0.47, 0.32, 0.2, 0.11, 0.05, 0.015};
  return k[std::clamp(i, 0, 9)];
}

// ---------------------------------------------------------------- gore

TCanvas GoreSkin(uint32_t seed) {
  TCanvas c(64, 64, {0, 0, 0, 1});
  Mottle(c, {0, 0, 64, 64}, {0.75, 0.06, 0.05, 1}, {0.32, 0.01, 0.02, 1}, 4, seed);
  TRng rng(seed);
  for (int i = 0; i < 10; ++i) {
    // One draw after the other: the order of a call's arguments is the
    // compiler's choice.
    const double radius = rng.Range(1.5, 4), y = rng.Range(4, 60), x = rng.Range(4, 60);
    Disc(c, x, y, radius, {0.95, 0.25, 0.2, 1}, 1.5);
  }
  return c;
}

// Droplets thrown from a point at 0.5 above the origin (the middle of the
// impostor's view), following a ballistic path, one model frame per 33 ms.
TModelAsset Gore(bool burst) {
  TRig r;
  const uint32_t seed = burst ? 77 : 55;
  TRng rng(seed);
  const int count = burst ? 30 : 16;
  struct TDrop {
    int Bone;
    TVec Velocity;
    TVec Spin;
  };
  std::vector<TDrop> drops;
  const TUv skin{0.05, 0.05, 0.95, 0.95};
  for (int i = 0; i < count; ++i) {
    TDrop d;
    d.Bone = r.Bone(-1, {0, 0.5, 0});
    double size = burst ? rng.Range(0.06, 0.12) : rng.Range(0.07, 0.12);
    TBoxDesc b;
    b.Half = {size, size * rng.Range(1.0, 1.8), size};
    b.TopX = rng.Range(0.3, 0.8);
    b.TopZ = b.TopX;
    b.Skin = skin;
    r.Box(d.Bone, b);
    if (burst) {
      double az = rng.Range(0, Tau), el = rng.Range(-0.5, 1.2);
      double speed = rng.Range(1.2, 2.5);
      d.Velocity = {Cosine(az) * Cosine(el) * speed, Sine(el) * speed + 0.8, Sine(az) * Cosine(el) * speed};
    } else {
      // A spurt: a narrow fan thrown up and out to one side.
      double spread = rng.Range(-0.6, 0.6);
      double speed = rng.Range(1.5, 3.0);
      d.Velocity = {Sine(spread) * speed * 0.9, Cosine(spread) * speed * 0.75 + 0.5, rng.Range(0.2, 1.0)};
    }
    d.Spin = {rng.Range(-400, 400), rng.Range(-400, 400), rng.Range(-400, 400)};
    drops.push_back(d);
  }
  // A core of mist that swells and thins out at the centre.
  int core = r.Bone(-1, {0, 0.5, 0});
  TBoxDesc cb;
  cb.Half = {0.14, 0.14, 0.14};
  cb.Skin = skin;
  r.Box(core, cb);
  r.Box(core, [&] {
    TBoxDesc d = cb;
    d.Rot = {45, 45, 0};
    return d;
  }());
  const double g = -6.0;
  for (int f = 0; f < GoreFrameCount; ++f) {
    double t = f * 0.033;
    r.ResetPose();
    for (const TDrop& d : drops) {
      r.Pose[d.Bone].Move = {d.Velocity.X * t, d.Velocity.Y * t + 0.5 * g * t * t, d.Velocity.Z * t};
      r.Pose[d.Bone].Rot = d.Spin * t;
      double shrink = std::max(0.45, 1 - t * 0.9);
      r.Pose[d.Bone].Scale = {shrink, shrink, shrink};
    }
    double swell = burst ? (f < 4 ? 0.6 + 0.35 * f : std::max(0.05, 2.0 - 0.12 * (f - 4))) : std::max(0.05, 1.0 - 0.09 * f);
    r.Pose[core].Scale = {swell, swell, swell};
    r.AddFrame();
  }
  return {r.Take(), GoreSkin(seed)};
}

} // namespace

TModelAsset MakeGun() {
  TRig r;
  // The gun turns about the hand on the grip: recoil lifts the muzzle.
  // Held low and to the right, turned in a little so that the muzzle points
  // at the middle of the view and the gun's side shows.
  int gun = r.Bone(-1, {-0.27, -0.21, -0.12});
  const TVec aim{0, 7, -1.5};
  int flash = r.Bone(gun, {-0.585, 0.045, 0});
  r.Box(gun, GunSheet.Box({-0.05, 0.03, 0}, {0.12, 0.045, 0.042}, GDarkMetal));
  r.Box(gun, GunSheet.Box({-0.35, 0.045, 0}, {0.22, 0.022, 0.026}, GLightMetal));
  r.Box(gun, GunSheet.Box({-0.31, 0.074, 0}, {0.20, 0.007, 0.012}, GDarkMetal));
  r.Box(gun, GunSheet.Box({-0.56, 0.086, 0}, {0.008, 0.016, 0.006}, GBrass));
  r.Box(gun, GunSheet.Box({-0.30, 0.002, 0}, {0.10, 0.024, 0.034}, GWood));
  r.Box(gun, GunSheet.Box({0.00, 0.08, 0}, {0.025, 0.012, 0.008}, GBrass));
  r.Box(gun, GunSheet.Box({0.06, -0.05, 0}, {0.032, 0.08, 0.03}, GWood, {0, 0, 18}));
  r.Box(gun, GunSheet.Box({0.08, -0.05, 0}, {0.055, 0.06, 0.052}, GGlove, {0, 0, 18}));
  r.Box(gun, GunSheet.Box({0.25, -0.16, -0.02}, {0.17, 0.05, 0.055}, GSleeve, {0, 0, 32}));
  // Three crossed quads along the barrel axis make the flash look full from
  // any angle of the recoil.
  const TUv fl = GunSheet.Uv(GFlash);
  for (int i = 0; i < 3; ++i) {
    double a = i * 60 * std::numbers::pi / 180;
    double s = 0.12;
    TVec up{0, Cosine(a) * s, Sine(a) * s};
    int bones[4] = {flash, flash, flash, flash};
    TVec q[4] = {TVec{0.04, 0, 0} - up, TVec{-0.16, 0, 0} - up, TVec{-0.16, 0, 0} + up, TVec{0.04, 0, 0} + up};
    r.Quad(bones, q, fl);
  }
  {
    int bones[4] = {flash, flash, flash, flash};
    TVec q[4] = {{-0.02, -0.1, 0.1}, {-0.02, -0.1, -0.1}, {-0.02, 0.1, -0.1}, {-0.02, 0.1, 0.1}};
    r.Quad(bones, q, fl);
  }
  for (int f = 0; f < GunFrameCount; ++f) {
    r.ResetPose();
    r.Pose[flash].Scale = {0.001, 0.001, 0.001};
    if (f < 60) {
      double p = Tau * f / 60;
      r.Pose[gun].Rot = aim + TVec{0.6 * Sine(p), 0.8 * Sine(p), 1.0 * Sine(2 * p)};
      r.Pose[gun].Move = {0.003 * Sine(p), 0.004 * Sine(2 * p), 0};
    } else {
      int i = f - 60;
      double k = Kick(i);
      r.Pose[gun].Move = {0.04 * k, 0.004 * k, 0};
      r.Pose[gun].Rot = aim + TVec{3 * k, 0, -6 * k};
      if (i < 3) {
        double s = i == 0 ? 1.0 : (i == 1 ? 0.8 : 0.45);
        r.Pose[flash].Scale = {s, s, s};
        r.Pose[flash].Rot = {i * 35.0, 0, 0};
      }
    }
    r.AddFrame();
  }
  return {r.Take(), GunSkin()};
}

TModelAsset MakeGore(int kind) { return Gore(kind == 1); }
